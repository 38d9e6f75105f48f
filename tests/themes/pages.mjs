// Makes the pages of the theme checks (tests/themes_check.sh): for each theme,
// one page that links it and holds, for each file, colorune's fragment in the
// theme's markup beside the fragment the theme's own highlighter makes of the
// same file (highlight.js and Prism from node_modules, Pygments by its
// program), the file's text, and agreement.js, which compares the colours.
// Also the page where colorune.css stands beside the others' fragments and
// themes (beside.js checks it).
//   node pages.mjs PROGRAM PYGMENTIZE OUT_DIR OPTIONS FILE...
// OPTIONS are colorune's options for the reading, one argument ("-u -m").
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, extname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const here = dirname(fileURLToPath(import.meta.url));
const [program, pygmentize, out, reading, ...files] = process.argv.slice(2);

const hljs = require('highlight.js/lib/core');
hljs.registerLanguage('c', require('highlight.js/lib/languages/c'));
hljs.registerLanguage('cpp', require('highlight.js/lib/languages/cpp'));
const Prism = require('prismjs');
require('prismjs/components/prism-c');
require('prismjs/components/prism-cpp');

const escapeText = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
// C for .c and .h, C++ for the rest.
const languageOf = (file) => (['.c', '.h'].includes(extname(file)) ? 'c' : 'cpp');
const ours = (file, markup) =>
  execFileSync(program, [file, ...reading.split(' ').filter(Boolean), '-t1', '-c' + markup]).toString('utf8');

// The peers' own fragments, framed as their documentation frames them.
const peers = {
  hljs: (file, text) =>
    '<pre><code class="hljs language-' + languageOf(file) + '">' +
    hljs.highlight(text, { language: languageOf(file), ignoreIllegals: true }).value + '</code></pre>',
  pygments: (file) =>
    execFileSync(pygmentize, ['-l', languageOf(file), '-f', 'html', '-O', 'stripnl=False,ensurenl=False', file])
      .toString('utf8'),
  prism: (file, text) => {
    const language = languageOf(file);
    return '<pre class="language-' + language + '"><code class="language-' + language + '">' +
           Prism.highlight(text, Prism.languages[language], language) + '</code></pre>';
  },
};

const themes = [
  ['hljs', 'github', readFileSync(require.resolve('highlight.js/styles/github.css'), 'utf8')],
  ['hljs', 'atom-one-dark', readFileSync(require.resolve('highlight.js/styles/atom-one-dark.css'), 'utf8')],
  ['hljs', 'vs2015', readFileSync(require.resolve('highlight.js/styles/vs2015.css'), 'utf8')],
  ...['default', 'monokai', 'friendly'].map((style) => [
    'pygments', style, execFileSync(pygmentize, ['-S', style, '-f', 'html', '-a', '.highlight']).toString('utf8')]),
  ['prism', 'prism', readFileSync(require.resolve('prismjs/themes/prism.css'), 'utf8')],
];

const texts = files.map((file) => readFileSync(file, 'utf8'));
const made = {};
for (const peer of Object.keys(peers)) {
  made[peer] = files.map((file, i) => ({ ours: ours(file, peer), theirs: peers[peer](file, texts[i]) }));
}
const agreement = readFileSync(join(here, 'agreement.js'), 'utf8');
for (const [peer, theme, css] of themes) {
  const sections = made[peer].map((pair, i) =>
    '<section data-file="' + escapeText(files[i]) + '">\n<div class="ours">' + pair.ours + '</div>\n' +
    '<div class="theirs">' + pair.theirs + '</div>\n</section>\n').join('');
  writeFileSync(join(out, peer + '-' + theme + '.html'),
    '<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n<title>' + peer + ' ' + theme + '</title>\n' +
    '<style>\n' + css + '\n</style>\n' +
    '<style>body { margin: 8px; font-family: sans-serif; } section { display: grid; grid-template-columns: 1fr 1fr; ' +
    'gap: 8px; margin-bottom: 16px; } section > div { min-width: 0; overflow: hidden; }</style>\n</head>\n<body>\n' +
    sections + '<script type="application/json" id="sources">' + JSON.stringify(texts).replace(/</g, '\\u003c') +
    '</script>\n' +
    '<pre id="verdict">running</pre>\n<script>\n' + agreement + '\n</script>\n</body>\n</html>\n');
}

// colorune.css beside the three themes and their highlighters' fragments, and
// colorune's own fragment in the page's light, its dark, and a site's switch:
// of the shortest file, so that a screenshot shows them all.
const beside = readFileSync(join(here, 'beside.js'), 'utf8');
const shortest = texts.reduce((best, text, i) => (text.length < texts[best].length ? i : best), 0);
const first = files[shortest];
writeFileSync(join(out, 'beside.html'),
  '<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n<title>colorune.css beside others</title>\n' +
  '<style id="hljs-theme">\n' + themes[0][2] + '\n</style>\n<style id="pygments-theme">\n' + themes[3][2] +
  '\n</style>\n<style id="prism-theme">\n' + themes[6][2] + '\n</style>\n' +
  '<link rel="stylesheet" href="colorune.css" id="colorune-sheet">\n</head>\n<body>\n' +
  '<div id="hljs">' + made.hljs[shortest].theirs + '</div>\n' +
  '<div id="pygments">' + made.pygments[shortest].theirs + '</div>\n' +
  '<div id="prism">' + made.prism[shortest].theirs + '</div>\n' +
  '<p>Inline <code>code</code>, and a plain pre:</p>\n<pre class="plain">int main;</pre>\n' +
  '<div id="colorune">' + execFileSync(program, [first, '-l']).toString('utf8') + '</div>\n' +
  '<div id="colorune-no-pre">' + execFileSync(program, [first, '-l', '-p']).toString('utf8') + '</div>\n' +
  '<div data-theme="dark"><div id="switched-dark">' + execFileSync(program, [first]).toString('utf8') + '</div></div>\n' +
  '<div class="light"><div id="switched-light">' + execFileSync(program, [first]).toString('utf8') + '</div></div>\n' +
  '<pre id="verdict">running</pre>\n<script>\n' + beside + '\n</script>\n</body>\n</html>\n');
