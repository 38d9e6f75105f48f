module.exports = { convert, toHtml, spans, version };
