export { convert, toHtml, spans, version };
