// The package as a TypeScript program uses it (checked with strict types, under
// the module resolutions nodenext and bundler). Every misuse is marked: the
// check fails when one is not an error, and when the file without the marks
// compiles.
import { convert, spans, toHtml, version, type Options, type Span, type Theme } from 'colorune';
import colorune from 'colorune/markdown-it';
import MarkdownIt from 'markdown-it';

const options: Options = { lineNumbers: true, noPre: false, tabWidth: 8, shiftJis: true, reading: 'classic', style: false };
const bytes: Uint8Array = convert(new TextEncoder().encode('int x;'), options);
const html: string = toHtml('int x;', { reading: 'modern', lineNumbers: true });
const plain: string = toHtml('int x;');
const v: string = version;
const md = new MarkdownIt().use(colorune, { lineNumbers: true, modern: false, tabWidth: 2, vPre: false, markClass: 'mark' });
const page: string = md.render('```cpp\nint x;\n```\n');
const themed: string = toHtml('int x;', { markup: 'hljs' });
const own: string = toHtml('int x;', { markup: { base: 'pygments', line: ['<span class="line">', '</span>'] } });
const found: Span[] = spans('int x; // x', { modern: true });
console.log(found.map((span) => span.kind + span.start + span.length));
const theme: Theme = { name: 'mine', type: 'light', colors: { 'editor.background': '#ffffff' },
                       tokenColors: [{ scope: ['keyword', 'storage'], settings: { foreground: '#0000ff', fontStyle: 'bold' } }] };
console.log(toHtml('int x;', { theme }), toHtml('int x;', { themes: { light: theme, dark: theme }, lineNumbers: true }),
            new MarkdownIt().use(colorune, { theme }).render('```c\nint x;\n```\n'));
console.log(bytes.length, html, plain, v, page, themed, own);

// @ts-expect-error the source of convert is bytes
convert('int x;');
// @ts-expect-error the source of toHtml is a string
toHtml(new Uint8Array(1));
// @ts-expect-error a string is always read as UTF-8
toHtml('int x;', { shiftJis: true });
// @ts-expect-error no such reading
toHtml('int x;', { reading: 'c++98' });
// @ts-expect-error the tab width is a number
convert(new Uint8Array(1), { tabWidth: '8' });
// @ts-expect-error no such option
convert(new Uint8Array(1), { lineNumber: true });
// @ts-expect-error no such markup
toHtml('int x;', { markup: 'rouge' });
// @ts-expect-error a part's texts are two strings
toHtml('int x;', { markup: { keyword: '<b>' } });
// @ts-expect-error a theme is toHtml's
convert(new Uint8Array(1), { theme });
// @ts-expect-error a span's kind is one of the kinds
const wrongKind: Span = { kind: 'word', start: 0, length: 1 };
console.log(wrongKind);
// @ts-expect-error toHtml gives a string
const wrong: Uint8Array = toHtml('int x;');
// @ts-expect-error a fence must be a pre element
colorune(new MarkdownIt(), { noPre: true });
// @ts-expect-error the plugin's fences take the style sheet
colorune(new MarkdownIt(), { style: true });
console.log(wrong);
