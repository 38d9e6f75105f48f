// A built site in headless Chromium, light and dark: served from 127.0.0.1 on
// a free port, its page of fences (tests/sites/*/index.md) opened by
// tests/browser_run.js, once for a reader who prefers light and once for one
// who prefers dark, each with a screenshot. Prints "PASS", or what is wrong.
//   node check.mjs CHROMIUM BROWSER_RUN SITE_DIR STYLE_SHEET SHOT_PREFIX
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';

const [chromium, browserRun, site, sheet, shots] = process.argv.slice(2);

// The keyword's colour in each scheme, as the style sheet gives it.
const [light, dark] = /--colorune-keyword: light-dark\((#[0-9a-f]{6}), (#[0-9a-f]{6})\)/.exec(readFileSync(sheet, 'utf8'))
  .slice(1).map((hex) => `rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(', ')})`);

// Run in the page: what it shows of the three fences, as one line of JSON.
function inspect() {
  // Once the page has loaded and its scripts have set the scheme (VitePress's
  // colours then change over half a second).
  const fences = [...document.querySelectorAll('pre.colorune')];
  if (fences.length < 3 || document.readyState !== 'complete' || performance.now() < 1500) {
    return 'the check did not run';
  }
  const lines = (pre) => [...pre.querySelectorAll('.line')];
  const marked = (pre) => lines(pre).flatMap((line, i) => (line.classList.contains('highlighted') ? [i + 1] : []));
  const numbers = (pre) => [...pre.querySelectorAll('.vp-copy-ignore')].map((n) => n.textContent.trim());
  // What a copy takes: VitePress's copy button leaves out .vp-copy-ignore.
  const copied = (pre) => {
    const clone = pre.cloneNode(true);
    clone.querySelectorAll('.vp-copy-ignore').forEach((node) => node.remove());
    return clone.textContent;
  };
  const keyword = fences[0].querySelector('.keyword');
  const number = fences[1].querySelector('.vp-copy-ignore');
  return JSON.stringify({
    classes: fences.map((pre) => pre.className),
    grid: fences[0].textContent.includes('{{1, 2}, {3, 4}}'),
    marked: fences.map(marked),
    lines: fences.map((pre) => lines(pre).length),
    numbers: fences.map(numbers),
    copied: copied(fences[2]),
    keyword: getComputedStyle(keyword).color,
    numberSelect: getComputedStyle(number).userSelect,
  });
}

const expected = {
  classes: ['colorune language-cpp', 'colorune language-c', 'colorune language-c'],
  grid: true,
  marked: [[2, 4, 5], [], [2]],
  lines: [5, 3, 3],
  numbers: [[], ['1:', '2:', '3:'], ['41:', '42:', '43:']],
  copied: 'int main(void) {\n    return puts(name) < 0;\n}',
  numberSelect: 'none',
};

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.json': 'application/json',
                '.woff2': 'font/woff2', '.svg': 'image/svg+xml' };
const server = createServer((request, response) => {
  let path = normalize(decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname)).replace(/^\/+/, '');
  if (path.startsWith('..')) return response.writeHead(403).end();
  if (path === '' || path.endsWith('/')) path += 'index.html';
  try {
    const body = readFileSync(join(site, path));
    response.writeHead(200, { 'content-type': types[extname(path)] || 'application/octet-stream' }).end(body);
  } catch (error) {
    response.writeHead(404).end();
  }
});

function look(scheme) {
  return new Promise((resolve) => {
    const url = `http://127.0.0.1:${server.address().port}/`;
    const run = spawn(process.execPath, [browserRun, chromium, url, `(${inspect.toString()})()`, 'the check did not run',
      '60', `${shots}-${scheme}.png`, '900', '1100'], {
      stdio: ['ignore', 'pipe', 'inherit'], env: { ...process.env, COLORUNE_COLOR_SCHEME: scheme } });
    let out = '';
    run.stdout.on('data', (chunk) => { out += chunk; });
    run.on('exit', () => resolve(out.trim()));
  });
}

server.listen(0, '127.0.0.1', async () => {
  const problems = [];
  for (const [scheme, colour] of [['light', light], ['dark', dark]]) {
    const out = await look(scheme);
    let seen;
    try {
      seen = JSON.parse(out);
    } catch (error) {
      problems.push(`${scheme}: ${out}`);
      continue;
    }
    for (const [key, value] of Object.entries({ ...expected, keyword: colour })) {
      if (JSON.stringify(seen[key]) !== JSON.stringify(value)) {
        problems.push(`${scheme}: ${key} is ${JSON.stringify(seen[key])}, not ${JSON.stringify(value)}`);
      }
    }
  }
  process.stdout.write(problems.length === 0 ? 'PASS\n' : problems.join('\n') + '\n');
  server.close();
  server.closeAllConnections();
});
