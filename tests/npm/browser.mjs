// The installed package in headless Chromium, as a page imports it through an
// import map: served from 127.0.0.1 on a free port by this script, with the
// cases (sources and what the native program writes for them) beside it, under
// the Content-Security-Policy the package's README asks for. In a frame whose
// policy does not allow WebAssembly, the import works and the first call
// throws an Error that names what the policy lacks. Two of Shiki's VS Code
// themes at once colour the fragment with the light one's colours, and with the
// dark one's where the rules a site has for Shiki's themes make the page dark.
//   node browser.mjs CHROMIUM BROWSER_RUN PROJECT_DIR NATIVE_PROGRAM FILE...
// PROJECT_DIR holds node_modules/colorune. Prints the page's verdict: "PASS",
// or what went wrong.
import { execFileSync, spawn } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';

const [chromium, browserRun, project, native, ...files] = process.argv.slice(2);
const optionSets = [[{ shiftJis: true, modern: false }, []], [{ lineNumbers: true, reading: 'modern' }, ['-l', '-m', '-u']],
  [{ noPre: true, style: true, reading: 'classic' }, ['-p', '-s', '-u']]];
const nonce = 'colorune-check';
const policy = (wasm) => `script-src 'self' 'nonce-${nonce}'${wasm ? " 'wasm-unsafe-eval'" : ''}`;
const importMap = `<script type="importmap" nonce="${nonce}">
{ "imports": { "colorune": "./node_modules/colorune/index.mjs",
               "colorune/markdown-it": "./node_modules/colorune/markdown-it.mjs",
               "github-light": "./node_modules/@shikijs/themes/dist/github-light.mjs",
               "github-dark": "./node_modules/@shikijs/themes/dist/github-dark.mjs" } }
</script>`;
writeFileSync(join(project, 'strict.html'), `<!DOCTYPE html>
<html><head><meta charset="utf-8">${importMap}</head><body><pre id="verdict">the check did not run</pre>
<script type="module" nonce="${nonce}">
import { toHtml } from 'colorune';
let verdict = 'the call converted, though WebAssembly may not run';
try {
  toHtml('int x;');
} catch (error) {
  verdict = error instanceof Error && error.message.includes("'wasm-unsafe-eval'") ? 'PASS' : String(error);
}
document.getElementById('verdict').textContent = verdict;
</script></body></html>
`);
const cases = files.flatMap((file) => optionSets.map(([options, args]) => ({
  name: file.split('/').pop() + ' ' + args.join(' '),
  options,
  input: readFileSync(file).toString('base64'),
  expected: execFileSync(native, [file, ...args]).toString('base64'),
})));
writeFileSync(join(project, 'cases.json'), JSON.stringify(cases));
writeFileSync(join(project, 'index.html'), `<!DOCTYPE html>
<html><head><meta charset="utf-8">
${importMap}
<style>
html.dark .shiki, html.dark .shiki span {
  color: var(--shiki-dark) !important;
  background-color: var(--shiki-dark-bg) !important;
  font-style: var(--shiki-dark-font-style) !important;
  font-weight: var(--shiki-dark-font-weight) !important;
  text-decoration: var(--shiki-dark-text-decoration) !important;
}
</style>
</head><body><pre id="verdict">the check did not run</pre>
<iframe id="strict" src="strict.html"></iframe>
<script type="module" nonce="${nonce}">
import { convert, toHtml, version } from 'colorune';
import plugin from 'colorune/markdown-it';
const problems = [];
const bytes = (base64) => Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
try {
  for (const c of await (await fetch('cases.json')).json()) {
    const got = convert(bytes(c.input), c.options);
    const want = bytes(c.expected);
    if (got.length !== want.length || got.some((b, i) => b !== want[i])) problems.push(c.name + ': bytes differ');
  }
  if (!toHtml('int x;').includes('int')) problems.push('toHtml');
  const md = { options: {}, renderer: { rules: {} } };
  plugin(md);
  if (!md.options.highlight('int x;', 'cpp', '').includes('<span class="line"><span class="type">int</span> x;</span>')) {
    problems.push('the plugin');
  }
  if (!/^[0-9]+[.][0-9]+[.][0-9]+$/.test(version)) problems.push('version ' + version);
  // Two VS Code themes: the light one's colours, and the dark one's once the
  // page is dark by the rules a site has for Shiki's two themes.
  const { default: light } = await import('github-light');
  const { default: dark } = await import('github-dark');
  const code = 'int x = 1; // c\\n';
  document.body.insertAdjacentHTML('beforeend', '<div id="themed">' + toHtml(code, { themes: { light, dark } }) + '</div>');
  const rgb = (hex) => 'rgb(' + [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(', ') + ')';
  const colours = (html) => [...html.matchAll(/<span style="color:(#[0-9A-F]{6})/g)].map((m) => rgb(m[1]));
  const shown = () => [...document.querySelectorAll('#themed span')].map((span) => getComputedStyle(span).color);
  if (shown().join() !== colours(toHtml(code, { theme: light })).join()) problems.push('light theme: ' + shown());
  document.documentElement.classList.add('dark');
  if (shown().join() !== colours(toHtml(code, { theme: dark })).join()) problems.push('dark theme: ' + shown());
  document.documentElement.classList.remove('dark');
  // The frame's verdict, once it has one (bounded by the harness's time).
  const frame = document.getElementById('strict');
  const placeholder = 'the check did not run';
  let strict = placeholder;
  while (strict === placeholder) {
    await new Promise((done) => setTimeout(done, 50));
    strict = frame.contentDocument?.getElementById('verdict')?.textContent ?? placeholder;
  }
  if (strict !== 'PASS') problems.push('without wasm-unsafe-eval: ' + strict);
} catch (error) {
  problems.push(String(error));
}
document.getElementById('verdict').textContent = problems.length === 0 ? 'PASS' : problems.join('\\n');
</script></body></html>
`);

const types = { '.html': 'text/html', '.mjs': 'text/javascript', '.js': 'text/javascript', '.json': 'application/json' };
const server = createServer((request, response) => {
  const path = normalize(decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname)).replace(/^\/+/, '');
  if (path.startsWith('..')) return response.writeHead(403).end();
  try {
    const body = readFileSync(join(project, path || 'index.html'));
    const headers = { 'content-type': types[extname(path || '.html')] || 'application/octet-stream' };
    if (/[.]html$/.test(path || '.html')) headers['content-security-policy'] = policy(path !== 'strict.html');
    response.writeHead(200, headers);
    response.end(body);
  } catch (error) {
    response.writeHead(404).end();
  }
});
server.listen(0, '127.0.0.1', () => {
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const browser = spawn(process.execPath, [browserRun, chromium, url,
    "document.getElementById('verdict').textContent", 'the check did not run', '120'],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  let verdict = '';
  browser.stdout.on('data', (chunk) => { verdict += chunk; });
  browser.on('exit', () => {
    process.stdout.write(verdict);
    server.close();
    server.closeAllConnections();
  });
});
