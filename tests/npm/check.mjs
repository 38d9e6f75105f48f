// The installed package in Node, against the native program: both entries
// convert as it does, the markdown-it plugin highlights the C and C++ fences as
// it does and leaves the others alone, bad calls throw what they should, one
// instance serves import and require, and the module's memory does not grow
// with repeated calls and is given back after a large one. Run from a project
// where colorune and markdown-it are installed (tests/npm_test.sh):
//   node --expose-gc check.mjs NATIVE_PROGRAM FILE...
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';

const [native, ...files] = process.argv.slice(2);
const scratch = mkdtempSync(join(tmpdir(), 'colorune-npm-'));
const program = (file, args) => execFileSync(native, [file, ...args], { maxBuffer: 1 << 30 });
const programOnText = (text, args) => {
  writeFileSync(join(scratch, 'source'), text);
  return program(join(scratch, 'source'), args).toString('utf8');
};

// Every instance the package makes hands over its memory, whose size tells
// whether calls made it grow (held weakly, so as not to keep it); the small
// modules that add a function to its table have none.
const memories = [];
const Instance = WebAssembly.Instance;
WebAssembly.Instance = function (module, imports) {
  const instance = new Instance(module, imports);
  const memory = Object.values(instance.exports).find((value) => value instanceof WebAssembly.Memory);
  if (memory !== undefined) memories.push(new WeakRef(memory));
  return instance;
};
const esm = await import('colorune');
const { default: esmPlugin } = await import('colorune/markdown-it');
const require = createRequire(import.meta.url);
const cjs = require('colorune');
const cjsPlugin = require('colorune/markdown-it');
const { default: MarkdownIt } = await import('markdown-it');
assert.equal(memories.length, 0, 'importing made an instance');
// One instance, whatever mix of import and require.
assert.equal(esm.toHtml, cjs.toHtml);
assert.equal(cjs.toHtml('int'), esm.toHtml('int'));
assert.equal(memories.length, 1, 'one instance for the ES and the CommonJS entries');

const library = readFileSync(new URL('./node_modules/colorune/package.json', import.meta.url), 'utf8');
assert.match(esm.version, /^1[.][0-9]+[.][0-9]+$/);
assert.match(JSON.parse(library).version, /^2[.][0-9]+[.][0-9]+$/);
assert.equal(cjs.version, esm.version);

// convert and toHtml against the program, in many sets of options: UTF-8 and
// the default reading unless the options say otherwise.
const optionSets = [
  [{}, ['-u', '-f']],
  [{ lineNumbers: true, shiftJis: true }, ['-l', '-f']],
  [{ noPre: true, tabWidth: 8, reading: 'classic' }, ['-p', '-t8', '-u']],
  [{ lineNumbers: true, noPre: true, utf8: false, tabWidth: 1, modern: false }, ['-l', '-p', '-t1']],
  [{ reading: 'modern', lineNumbers: true, utf8: true }, ['-m', '-l', '-u']],
  [{ style: true, noPre: true, lineNumbers: true, shiftJis: true, modern: true }, ['-s', '-p', '-l', '-m']],
  [{ style: true, tabWidth: 99 }, ['-f', '-u', '-s', '-t99']],
  [{ fine: true, lineNumbers: true }, ['-f', '-l', '-u']],
  [{ fine: false, shiftJis: true }, ['-m']],
  [{ markup: 'hljs', lineNumbers: true }, ['-chljs', '-l', '-u', '-f']],
  [{ markup: 'pygments', noPre: true, style: true, reading: 'classic' }, ['-cpygments', '-p', '-s', '-u']],
  [{ markup: 'prism', modern: true }, ['-cprism', '-m', '-u']],
];
// Keeps a byte order mark, and says when the bytes are not UTF-8.
const strictUtf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });
let conversions = 0;
for (const file of files) {
  const bytes = readFileSync(file);
  let text = null;
  try {
    text = strictUtf8.decode(bytes);
  } catch (error) {
    // Shift_JIS: bytes only
  }
  for (const [options, args] of optionSets) {
    const expected = program(file, args);
    assert.deepEqual(Buffer.from(esm.convert(new Uint8Array(bytes), options)), expected, `convert ${basename(file)} ${args}`);
    if (text !== null) {
      const expectedText = program(file, [...args.filter((arg) => arg !== '-u'), '-u']).toString('utf8');
      const { utf8, shiftJis, ...htmlOptions } = options;
      assert.equal(esm.toHtml(text, htmlOptions), expectedText, `toHtml ${basename(file)} ${args}`);
      if (!shiftJis) assert.equal(esm.toHtml(text, options), expectedText, `toHtml ${basename(file)} ${args}: utf8 changes nothing`);
    }
    conversions += 1;
  }
}
// Text that is not ASCII, whose fragment is decoded in pieces: three-byte
// characters everywhere, so that pieces end next to them, and four-byte ones.
const japanese = ('// ' + 'いろは'.repeat(40) + ' 😀\nchar *s = "にほへと";\n').repeat(400);
assert.equal(esm.toHtml(japanese, { lineNumbers: true }), programOnText(japanese, ['-u', '-l', '-f']));
assert.equal(esm.toHtml(''), programOnText('', ['-u', '-f']));
// A markup of one's own: the parts given, on the markup built in under base.
const own = { base: 'prism', line: ['<span class="line">', '</span>'], type: ['<b data-x="\u00e9">', '</b>'] };
const expectedOwn = programOnText('/* a\n b */ int\n', ['-u', '-f', '-cprism'])
  .replaceAll('<span class="token keyword">int</span>', '<b data-x="\u00e9">int</b>')
  .replace('<code class="language-cpp">', '<code class="language-cpp"><span class="line">')
  .replaceAll('\n', '</span>\n<span class="line">')
  .replace('</code>', '</span></code>');
assert.equal(esm.toHtml('/* a\n b */ int\n', { markup: own }), expectedOwn);
console.log(`ok: ${conversions} conversions of ${files.length} files equal the program's, in both entries`);

// The spans are the elements of the fragment: each span's text, in UTF-16
// units, is its element's text (with a tab width of 1, where a tab's one space
// stands for it), in the order the elements end.
function elementsOf(html) {
  const ended = [];
  const open = [];
  const entities = { '&amp;': '&', '&lt;': '<', '&gt;': '>' };
  const body = html.slice(html.indexOf('<code>') + 6, html.lastIndexOf('</code>'));
  for (const token of body.match(/<\/?[a-z]+[^>]*>|&[a-z]+;|[^<&]+/gs) || []) {
    if (token.startsWith('</')) ended.push(open.pop().join(' '));
    else if (token.startsWith('<')) open.push([/class="([^"]+)"/.exec(token)[1], '']);
    else for (const element of open) element[1] += entities[token] || token;
  }
  return ended;
}
const classOf = { directive: 'preprocessor', headerName: 'string' };
let spansChecked = 0;
for (const text of [...files.map((file) => readFileSync(file)).filter((bytes) => {
  try {
    strictUtf8.decode(bytes);
    return true;
  } catch (error) {
    return false;
  }
}).map((bytes) => strictUtf8.decode(bytes)), japanese, '/* \u00e9\t\ud83d\ude00 */ int s = "\ud800"; // \u00e9\n']) {
  for (const options of [{}, { modern: true }]) {
    const got = cjs.spans(text, options).map((span) =>
      (classOf[span.kind] || span.kind) + ' ' + text.slice(span.start, span.start + span.length).replace(/\t/g, ' '));
    const expected = elementsOf(esm.toHtml(text.replace(/\ud800/g, '\ufffd'), { ...options, tabWidth: 1 }));
    assert.deepEqual(got, expected.map((element) => element.replace(/\ufffd/g, '\ud800')));
    spansChecked += got.length;
  }
}
console.log(`ok: ${spansChecked} spans are the elements of their fragments, in UTF-16 units`);

// Bad calls.
const throwing = [
  [() => esm.toHtml(42), TypeError],
  [() => esm.toHtml(new Uint8Array(2)), TypeError],
  [() => cjs.toHtml(undefined), TypeError],
  [() => esm.convert('int main;'), TypeError],
  [() => esm.convert([105, 110, 116]), TypeError],
  [() => cjs.convert(new Uint16Array(2)), TypeError],
  [() => esm.toHtml('int', 'lineNumbers'), TypeError],
  ...[0, 100, 2.5, '4', NaN, null, -1].map((tabWidth) => [() => esm.toHtml('int', { tabWidth }), RangeError]),
  [() => cjs.convert(new Uint8Array(1), { tabWidth: 0 }), RangeError],
  [() => esm.toHtml('int', { markup: 'HLJS' }), RangeError],
  [() => esm.toHtml('int', { markup: { base: 'rouge' } }), RangeError],
  [() => esm.toHtml('int', { markup: { keyword: ['x'.repeat(257), ''] } }), RangeError],
  [() => esm.toHtml('int', { markup: { keyword: '<b>' } }), TypeError],
  [() => esm.toHtml('int', { markup: { keywords: ['<b>', '</b>'] } }), TypeError],
  [() => esm.toHtml('int', { markup: { keyword: ['<b>', '</b>'] }, style: true }), TypeError],
  [() => esm.toHtml('int', { markup: 42 }), TypeError],
  [() => esm.spans(42), TypeError],
  [() => esm.toHtml('int', { theme: { tokenColors: [] }, style: true }), TypeError],
  [() => esm.toHtml('int', { theme: { tokenColors: [] }, markup: 'hljs' }), TypeError],
  [() => esm.toHtml('int', { theme: { tokenColors: [] }, markup: { keyword: ['<b>', '</b>'] } }), TypeError],
  [() => esm.toHtml('int', { theme: { tokenColors: [] }, themes: { light: {}, dark: {} } }), TypeError],
  [() => esm.toHtml('int', { theme: { colors: {} } }), TypeError],
  [() => esm.toHtml('int', { themes: { light: { tokenColors: [] } } }), TypeError],
  [() => esm.convert(new Uint8Array(1), { theme: { tokenColors: [] } }), TypeError],
  [() => esm.toHtml('int', { reading: 'Fine' }), RangeError],
  [() => esm.toHtml('int', { reading: 'modern', modern: true }), TypeError],
  [() => esm.toHtml('int', { shiftJis: true }), TypeError],
  [() => esm.convert(new Uint8Array(1), { shiftJis: true, utf8: true }), TypeError],
];
for (const [call, kind] of throwing) assert.throws(call, kind, String(call));
for (const tabWidth of [1, 99]) esm.toHtml('\tint', { tabWidth });
// Out of memory: the source alone does not fit in the module's memory, or its
// fragment does not. The module is still usable afterwards.
assert.throws(() => cjs.convert(new Uint8Array(2 ** 31)), (error) => error.constructor === Error && /out of memory/.test(error.message));
assert.throws(() => cjs.toHtml('x'.repeat(2 ** 29 - 24)), (error) => error.constructor === Error && /out of memory/.test(error.message));
assert.equal(cjs.toHtml('int'), esm.toHtml('int'));
console.log(`ok: ${throwing.length + 2} bad calls throw what they should`);

// The markdown-it plugin. The fence languages, and whether the plugin should
// take the fence: the first word of the info string, in any case, read as
// VitePress reads it.
const languages = [
  ['c', true], ['C', true], ['h', true], ['cpp', true], ['CPP', true], ['c++', true], ['cc', true], ['cxx', true],
  ['hpp', true], ['hxx', true], ['hh', true], ['h++', true], ['H++', true], ['Cpp {.numbered}', true],
  ['cpp:line-numbers', true], ['c:line-numbers=7 {1}', true], ['cpp{2}', true], ['cpp [main.cpp] active', true],
  ['python', false], ['c#', false], ['cs', false], ['objective-c', false], ['cppx', false], ['', false],
];
const code = 'constexpr auto n = 1\'000\'000;\t// ナンバー <n> & "m"\nauto s = R"(a "raw" \\ string)";\nchar c = \'x;\n';
// The highlight function set before the plugin: it takes Python, and leaves the
// rest to markdown-it.
const before = (text, language) => (language === 'python' ? `<pre class="before">${text.length}</pre>` : '');
// A fence's text as a reader sees it: tags gone, entities read.
const shown = (html) => html.replace(/<[^>]*>/g, '').replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&amp;/g, '&');
for (const plugin of [esmPlugin, cjsPlugin]) {
  const md = new MarkdownIt({ highlight: before }).use(plugin);
  for (const [info, isC] of languages) {
    const html = md.render('```' + info + '\n' + code + '```\n');
    if (!isC) {
      assert.equal(html, new MarkdownIt({ highlight: before }).render('```' + info + '\n' + code + '```\n'), info);
      continue;
    }
    const language = info.toLowerCase().match(/^[a-z+]+/)[0];
    assert.ok(html.startsWith(`<pre class="colorune language-${language}" v-pre><code><span class="line`), info);
    const numbers = [...html.matchAll(/<span class="lineno vp-copy-ignore" aria-hidden="true">([^<]*)<\/span>/g)];
    const start = /=(\d+)/.test(info) ? Number(/=(\d+)/.exec(info)[1]) : 1;
    assert.deepEqual(numbers.map((n) => parseInt(n[1], 10)), info.includes(':line-numbers') ? [start, start + 1, start + 2] : [], info);
    const marked = [...html.matchAll(/<span class="line( highlighted)?">/g)].flatMap((m, i) => (m[1] ? [i + 1] : []));
    assert.deepEqual(marked, info.includes('{1}') ? [1] : info.includes('{2}') ? [2] : [], info);
    // Every line whole in its span, the last line feed numbering no line, the code as it was.
    assert.equal(html.split('\n').length, 4, info);
    assert.equal(shown(html.replace(/<span class="lineno[^>]*>[^<]*<\/span>/g, '')), code.replace('\t', '   '), info);  // the tab to column 32
    assert.equal(html.replace(/<span class="line( highlighted)?">/g, '<span class="line">'),
                 new MarkdownIt().use(plugin, { lineNumbers: info.includes(':line-numbers') }).render(
                   '```' + language + (start !== 1 ? ':line-numbers=' + start : '') + '\n' + code + '```\n'), info);
  }
  // Vue's own fences keep their templates; a global numbering, and a fence that asks for none.
  assert.ok(md.render('```cpp-vue\n{{ x }}\n```\n').startsWith('<pre class="colorune language-cpp"><code>'));
  const numbered = new MarkdownIt().use(plugin, { lineNumbers: true, vPre: false, markClass: 'marked' });
  assert.match(numbered.render('```c {1}\nint x;\n```\n'), /^<pre class="colorune language-c"><code><span class="lineno[^>]*>  1: <\/span><span class="line marked">/);
  assert.doesNotMatch(numbered.render('```c:no-line-numbers\nint x;\n```\n'), /lineno/);
  // Pygments' frame is a div: the plugin writes the fence itself.
  assert.match(new MarkdownIt().use(plugin, { markup: 'pygments' }).render('```c\nint x;\n```\n'),
               /^<div class="highlight language-c"><pre v-pre><span class="line"><span class="kt">int<\/span> x;<\/span><\/pre><\/div>\n$/);
}
// With a theme: its frame with the fence's classes, its colours, numbers a copy leaves out.
{
  const theme = { name: 'mine', colors: { 'editor.background': '#ffffff', 'editor.foreground': '#111111',
                                          'editorLineNumber.foreground': '#999999' },
                  tokenColors: [{ scope: 'storage.type', settings: { foreground: '#0000ff' } }] };
  assert.equal(new MarkdownIt().use(esmPlugin, { theme }).render('```cpp:line-numbers {1}\nint x;\n```\n'),
               '<pre class="shiki mine language-cpp" style="background-color:#FFFFFF;color:#111111" v-pre><code>' +
               '<span class="lineno vp-copy-ignore" aria-hidden="true" style="color:#999999;-webkit-user-select:none;' +
               'user-select:none">  1: </span><span class="line highlighted"><span style="color:#0000FF">int</span> x;' +
               '</span></code></pre>\n');
}
// The defaults are the package's, and toHtml's are.
assert.equal(shown(new MarkdownIt().use(esmPlugin).render('```cpp\nint x;\n```\n')), 'int x;\n');
assert.ok(new MarkdownIt().use(esmPlugin).render('```cpp\nint x;\n```\n').includes(
  toHtmlBody(esm.toHtml('int x;'))), 'the plugin reads as toHtml does');
function toHtmlBody(html) {
  return html.replace(/^<pre><code>/, '').replace(/<\/code><\/pre>$/, '');
}
for (const [options, kind] of [[{ noPre: true }, TypeError], [{ style: true }, TypeError], [{ tabWidth: 100 }, RangeError],
  [{ markup: 'rouge' }, RangeError], [{ markClass: 'a b' }, TypeError], [{ reading: 'c89' }, RangeError],
  [{ markup: 'hljs', theme: { tokenColors: [] } }, TypeError]]) {
  assert.throws(() => new MarkdownIt().use(esmPlugin, options), kind, JSON.stringify(options));
}
console.log(`ok: markdown-it with the plugin renders ${languages.length} kinds of fence as VitePress reads them`);

// Memory: a million small calls leave the module's memory as it was; a 100 MB
// text takes memory that is given back once the call is over, and the next
// call makes an instance anew.
const memory = () => memories.at(-1).deref().buffer.byteLength;
const small = 'int main(void) { return 0; } /* a small call */\n';
const smallBytes = new TextEncoder().encode(small);
esm.toHtml(small);
esm.convert(smallBytes);
const made = memories.length;
const before1 = memory();
for (let i = 0; i < 500000; ++i) {
  esm.toHtml(small, { lineNumbers: (i & 1) === 1 });
  esm.convert(smallBytes, { style: (i & 2) === 2 });
}
assert.equal(memory(), before1, 'a million small calls grew the memory');
assert.equal(memories.length, made);
const external = () => {
  global.gc();
  return process.memoryUsage().external;
};
const quiet = external();
const huge = readFileSync(files.find((file) => /\.cpp$/.test(file)), 'utf8').padEnd(1000, ' ');
const hundred = huge.repeat(Math.ceil(100e6 / huge.length));
const first = esm.toHtml(hundred);
assert.ok(memory() > 100e6);
// The memory goes with its instance, once the collector has run (in its own time).
for (let tries = 0; external() > quiet + 32e6 && tries < 50; ++tries) await new Promise((done) => setTimeout(done, 20));
assert.ok(external() < quiet + 32e6, `${external()} bytes outside the heap after a 100 MB call, ${quiet} before`);
assert.equal(esm.toHtml(small), programOnText(small, ['-u', '-f']));
assert.equal(memories.length, made + 1, 'the call after the large one made an instance anew');
assert.equal(esm.toHtml(hundred).length, first.length);
console.log(`ok: a million small calls leave the memory at ${before1} bytes; a 100 MB call's is given back`);

rmSync(scratch, { recursive: true, force: true });
