// The npm package's speed, with its defaults, against the JavaScript
// highlighters that sites use (highlight.js, Shiki, Prism), side by side in
// one Node process; where a call's fixed cost goes; and the package against the
// native program on a large input. Run by bench/npm_bench.sh, which installs
// them into a scratch project:
//   node npm_bench.mjs NATIVE_PROGRAM LARGE_FILE CORPUS_DIR ITEM...
// An ITEM is a file of CORPUS_DIR, or some of its lines (lua/lzio.c:24-37),
// as a fence in a page would hold them. Runs are interleaved (each contender
// in turn, round after round) and the fastest of each is kept, since the
// machine's other work only ever slows a run.
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { toHtml, convert } from 'colorune';
import hljs from 'highlight.js';
import Prism from 'prismjs';
import loadLanguages from 'prismjs/components/index.js';
import { createHighlighter } from 'shiki';

const [native, large, corpus, ...items] = process.argv.slice(2);
const rounds = 15;
loadLanguages(['c', 'cpp']);
const shiki = await createHighlighter({ themes: ['github-light'], langs: ['c', 'cpp'] });

// The fastest time of one call, in milliseconds, of each contender.
function race(contenders, budgetMs) {
  const best = contenders.map(() => Infinity);
  for (let round = 0; round < rounds; ++round) {
    contenders.forEach((run, i) => {
      let calls = 0;
      const start = performance.now();
      let elapsed = 0;
      do {
        run();
        ++calls;
        elapsed = performance.now() - start;
      } while (elapsed < budgetMs);
      best[i] = Math.min(best[i], elapsed / calls);
    });
  }
  return best;
}

const time = (ms) => (ms < 1 ? (ms * 1000).toFixed(1) + ' µs' : ms.toFixed(2) + ' ms');

function text(item) {
  const [, file, first, last] = /^(.*?)(?::([0-9]+)-([0-9]+))?$/.exec(item);
  const whole = readFileSync(join(corpus, file), 'utf8');
  return first === undefined ? whole : whole.split('\n').slice(first - 1, last).join('\n') + '\n';
}

// WebAssembly starts in V8's baseline compiler and is compiled again, hot
// function by hot function, in the background: the package is timed once its
// code is the optimised one, as in a site's build or a server after its first
// pages, and so is every other highlighter's JavaScript.
{
  const source = readFileSync(large, 'utf8').slice(0, 1 << 20);
  const until = performance.now() + 2000;
  while (performance.now() < until) {
    toHtml(source);
    hljs.highlight(source.slice(0, 65536), { language: 'c' });
  }
}

console.log('per call, the package with its defaults; each other highlighter\'s time, and how many times the ' +
            'package\'s it is');
for (const item of items) {
  const source = text(item);
  const language = /\.(c|h)(:|$)/.test(item) ? 'c' : 'cpp';
  const contenders = [
    () => toHtml(source),
    () => hljs.highlight(source, { language }).value,
    () => shiki.codeToHtml(source, { lang: language, theme: 'github-light' }),
    () => Prism.highlight(source, Prism.languages[language], language),
  ];
  contenders.forEach((run) => run());  // each once first, compiled before it is timed
  const [ours, ...theirs] = race(contenders, 20);
  const names = ['highlight.js', 'Shiki', 'Prism'];
  console.log(`${item} (${source.length} B): colorune ${time(ours)}, ` +
              theirs.map((ms, i) => `${names[i]} ${time(ms)} (${(ms / ours).toFixed(0)}×)`).join(', '));
}

// With VS Code themes: toHtml given Shiki's own theme objects, one and two
// (light and dark) at once, against Shiki with the same themes.
{
  const light = (await import('@shikijs/themes/github-light')).default;
  const dark = (await import('@shikijs/themes/github-dark')).default;
  const themed = await createHighlighter({ themes: [light, dark], langs: ['c', 'cpp'] });
  console.log('with VS Code themes (github-light; github-light and github-dark): colorune\'s time, Shiki\'s and ' +
              'how many times colorune\'s it is');
  for (const item of items) {
    const source = text(item);
    const language = /\.(c|h)(:|$)/.test(item) ? 'c' : 'cpp';
    const contenders = [
      () => toHtml(source, { theme: light }),
      () => themed.codeToHtml(source, { lang: language, theme: 'github-light' }),
      () => toHtml(source, { themes: { light, dark } }),
      () => themed.codeToHtml(source, { lang: language, themes: { light: 'github-light', dark: 'github-dark' } }),
    ];
    contenders.forEach((run) => run());
    const [one, shikiOne, two, shikiTwo] = race(contenders, 20);
    console.log(`${item} (${source.length} B): one theme ${time(one)}, Shiki ${time(shikiOne)} (` +
                `${(shikiOne / one).toFixed(0)}×); two themes ${time(two)}, Shiki ${time(shikiTwo)} (` +
                `${(shikiTwo / two).toFixed(0)}×)`);
  }
}

// A call's fixed cost: a call with nothing to convert, and, on the first item,
// the parts of a call that the conversion does not take (the text encoded
// into the module's memory and the fragment decoded out of it, by the same
// TextEncoder and TextDecoder calls).
{
  const source = text(items[0]);
  const sourceBytes = new TextEncoder().encode(source);
  const fragment = new TextEncoder().encode(toHtml(source));
  const into = new Uint8Array(sourceBytes.length);
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  const none = new Uint8Array(0);
  const [empty, emptyBytes, whole, bytes, encoding, decoding] = race([
    () => toHtml(''),
    () => convert(none),
    () => toHtml(source),
    () => convert(sourceBytes),
    () => encoder.encodeInto(source, into),
    () => decoder.decode(fragment),
  ], 20);
  console.log(`a call's fixed cost: toHtml('') ${time(empty)}, convert of no bytes ${time(emptyBytes)}; of ` +
              `${items[0]}'s ${time(whole)}, encoding the text ${time(encoding)}, decoding the fragment ` +
              `${time(decoding)}, convert (bytes in and out) ${time(bytes)}`);
}

// A large input: toHtml (encoding and decoding included), convert (bytes in,
// bytes out) and the native program (reading the file and writing to
// /dev/null; its start is a millisecond of it), all with the package's
// default reading.
const bytes = readFileSync(large);
const source = bytes.toString('utf8');
const megabytes = bytes.length / 1e6;
const [textMs, bytesMs, nativeMs] = race([
  () => toHtml(source),
  () => convert(bytes),
  () => spawnSync(native, [large, '-u', '-f'], { stdio: ['ignore', 'ignore', 'inherit'] }),
], 0);
console.log(`${megabytes.toFixed(1)} MB: toHtml ${textMs.toFixed(1)} ms (${(megabytes / textMs * 1000).toFixed(0)} MB/s), ` +
            `convert ${bytesMs.toFixed(1)} ms (${(megabytes / bytesMs * 1000).toFixed(0)} MB/s), ` +
            `native ${nativeMs.toFixed(1)} ms (${(megabytes / nativeMs * 1000).toFixed(0)} MB/s): ` +
            `toHtml takes ${(textMs / nativeMs).toFixed(2)} times the native program's time, convert ` +
            `${(bytesMs / nativeMs).toFixed(2)}`);
