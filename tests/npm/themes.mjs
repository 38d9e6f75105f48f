// VS Code themes: toHtml(text, { theme }) colours each character as Shiki
// colours it with the same theme, wherever the two call the character by the
// same kind (colorune by its innermost element, Shiki by the innermost scope
// of its C++ grammar that names one of colorune's kinds); prints the agreement
// per theme and kind, and fails below AGREEMENT. And themes: { light, dark }
// gives each element the light theme's colour and the dark one's as
// --shiki-dark, exactly as each theme alone does.
//   node themes.mjs FILE...
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { codeToTokens } from 'shiki';
import { toHtml, spans } from 'colorune';

const AGREEMENT = 0.85;
const THEMES = ['github-light', 'github-dark', 'light-plus', 'dark-plus', 'one-dark-pro', 'dracula', 'nord', 'monokai',
                'solarized-light', 'vitesse-dark'];
// Shiki's scopes by the kind they name, the innermost scope that names one
// deciding (the scope stacks colorune's themes give each kind are their first).
const KINDS = [[/^keyword\.operator/, 'operator'], [/^keyword\.control/, 'keyword'], [/^storage\.type/, 'type'],
  [/^constant\.language/, 'constant'], [/^constant\.numeric/, 'number'],
  [/^string\.quoted\.other\.lt-gt\.include/, 'headerName'], [/^constant\.character\.escape/, 'escape'],
  [/^string/, 'string'], [/^comment/, 'comment'], [/^meta\.preprocessor/, 'directive'],
  [/^entity\.name\.function/, 'function']];
function kindOfScopes(scopes) {
  for (let i = scopes.length - 1; i >= 0; --i) {
    for (const [pattern, kind] of KINDS) if (pattern.test(scopes[i].scopeName)) return kind;
  }
  return null;
}

// Each UTF-16 unit's colour in a themed fragment, by its elements' styles.
const ENTITIES = { '&lt;': '<', '&gt;': '>', '&amp;': '&', '&quot;': '"', '&#39;': '\'' };
function coloursOf(html) {
  const frame = /^<pre class="[^"]*" style="[^"]*;color:(#[0-9A-Fa-f]+)/.exec(html)[1].toUpperCase();
  const body = html.slice(html.indexOf('<code>') + 6, html.lastIndexOf('</code>'));
  const stack = [frame];
  const colours = [];
  for (const token of body.match(/<\/?span[^>]*>|&[#\w]+;|[^<&]+/g) || []) {
    if (token.startsWith('</')) stack.pop();
    else if (token.startsWith('<')) stack.push(/color:(#[0-9A-F]+)/.exec(token)[1]);
    else for (let i = 0; i < (ENTITIES[token] || token).length; ++i) colours.push(stack.at(-1));
  }
  return { text: body.replace(/<[^>]*>/g, '').replace(/&[#\w]+;/g, (e) => ENTITIES[e]), colours };
}

// Each UTF-16 unit's innermost kind by colorune's spans.
function kindsOf(text) {
  const kinds = new Array(text.length).fill(null);
  for (const { kind, start, length } of spans(text)) {
    for (let unit = start; unit < start + length; ++unit) kinds[unit] ??= kind;
  }
  return kinds;
}

// The texts, without tabs (whose spaces the fragment has and Shiki does not)
// and carriage returns.
const texts = process.argv.slice(2).map((file) => readFileSync(file, 'utf8').replace(/\r\n?/g, '\n')
  .replace(/\t/g, '    '));
const rows = [];
for (const name of THEMES) {
  const theme = (await import(`@shikijs/themes/${name}`)).default;
  const tally = {};
  for (const text of texts) {
    const { text: shown, colours } = coloursOf(toHtml(text, { theme }));
    assert.equal(shown, text, `${name}: the themed fragment's text is the source`);
    const kinds = kindsOf(text);
    const { tokens } = await codeToTokens(text, { lang: 'cpp', theme, includeExplanation: true });
    let unit = 0;
    for (const line of tokens) {
      for (const token of line) {
        for (const { content, scopes } of token.explanation) {
          const kind = kindOfScopes(scopes);
          for (let i = 0; i < content.length; ++i, ++unit) {
            if (kind === null || kinds[unit] !== kind || /\s/.test(text[unit])) continue;
            tally[kind] ??= [0, 0];
            tally[kind][0] += colours[unit] === token.color.toUpperCase() ? 1 : 0;
            tally[kind][1] += 1;
          }
        }
      }
      unit += 1;  // the line feed
    }
  }
  const [same, all] = Object.values(tally).reduce(([a, b], [c, d]) => [a + c, b + d], [0, 0]);
  rows.push([name, same / all, all, tally]);
}
for (const [name, share, all, tally] of rows) {
  console.log(`${name.padEnd(16)} ${(100 * share).toFixed(1).padStart(5)} % of ${all} characters: ` +
    Object.entries(tally).map(([kind, [same, count]]) => `${kind} ${(100 * same / count).toFixed(0)} %`).join(', '));
}
for (const [name, share] of rows) assert.ok(share >= AGREEMENT, `${name}: ${share} of the characters as Shiki colours them`);

// Two themes: each element's light colour is the light theme's, its dark one the dark theme's.
const light = (await import('@shikijs/themes/github-light')).default;
const dark = (await import('@shikijs/themes/monokai')).default;
for (const text of texts.slice(0, 3)) {
  const styles = (html) => [...html.matchAll(/<span style="([^"]*)">/g)].map((m) => m[1]);
  const pair = styles(toHtml(text, { themes: { light, dark } }));
  const lights = styles(toHtml(text, { theme: light }));
  const darks = styles(toHtml(text, { theme: dark }));
  assert.equal(pair.length, lights.length);
  pair.forEach((style, i) => {
    assert.equal(/^color:([^;]*)/.exec(style)[1], /^color:([^;]*)/.exec(lights[i])[1]);
    assert.equal(/--shiki-dark:([^;]*)/.exec(style)[1], /^color:([^;]*)/.exec(darks[i])[1]);
  });
}
// A theme that tells line comments from block comments: each comment, and
// each line of one, in its own colour, and the nested elements' font styles.
{
  const theme = { type: 'light', tokenColors: [
    { settings: { foreground: '#000000' } },
    { scope: 'comment.line', settings: { foreground: '#111111' } },
    { scope: 'comment.block', settings: { foreground: '#222222' } },
    { scope: 'string', settings: { foreground: '#333333', fontStyle: 'italic' } },
    { scope: 'keyword.operator', settings: { foreground: '#222222' } },  // as a block comment
    { scope: 'string constant.character.escape', settings: { foreground: '#444444', fontStyle: '' } },
  ] };
  const html = toHtml('// a \\\n b\n/* c\n// d */ x; // e\n/*/ f\n*/ "\\n" + 1 // g\n', { theme, lineNumbers: true });
  assert.deepEqual([...html.matchAll(/<span style="color:(#[0-9]+)[^"]*">/g)].map((m) => m[1])
    .filter((colour) => colour !== '#000000'),  // the numbers
                   ['#111111', '#111111', '#222222', '#222222', '#111111', '#222222', '#222222', '#333333', '#444444',
                    '#222222', '#111111']);
  assert.match(html, /<span style="color:#333333;font-style:italic">"<span style="color:#444444;font-style:normal">/);
}

console.log(`ok: ${THEMES.length} VS Code themes colour ${texts.length} files as Shiki does (${
  (100 * Math.min(...rows.map((row) => row[1]))).toFixed(1)} % or more of the characters of a kind both name), ` +
  'and two themes at once as each alone');
