// md.use(colorune, options): the C and C++ fences highlighted by toHtml, every
// other fence left to the renderer and the highlight function set before (or
// to markdown-it's own escaping). The defaults are the package's: the fine
// reading of today's C and C++.
//
// A fence's info is read as VitePress reads it ("cpp:line-numbers=5 {2,4-5}"):
// the language, the lines to mark, whether to number the lines and from
// where. The fragment is written in a markup of the plugin's own, made on the
// one asked for: a frame with the language's class (and v-pre, which keeps Vue
// from reading the code's "{{ }}"), each whole line in a span (no element
// crosses a line's end in it), the marked lines' spans with one more class,
// and line numbers that a copy leaves out (VitePress's vp-copy-ignore; the
// style sheet gives them user-select: none). The fence's last line feed ends
// its last line and starts no other. A fence numbered from N is converted with
// N - 1 empty lines before it, which are then cut off, so that the numbers
// are the library's own.
//
// The plugin renders its fences in the fence rule, outside every rule set
// before it: a frame that is a pre goes through the rules before (markdown-it
// asks the highlight function for it, and VitePress wraps it with its copy
// button), with the info cut to the language so that they do not number or
// mark the lines again; another frame (Pygments' div) is written as it is.
const languages = new Set(['c', 'h', 'cpp', 'c++', 'cc', 'cxx', 'hpp', 'hxx', 'hh', 'h++']);
const LARGEST_START = 99999;

// The frame and the line-number class of each markup built in.
const frames = {
  colorune: (language, vPre) => [`<pre class="colorune language-${language}"${vPre}><code>`, '</code></pre>'],
  hljs: (language, vPre) => [`<pre class="language-${language}"${vPre}><code class="hljs language-${language}">`,
                             '</code></pre>'],
  prism: (language, vPre) => [`<pre class="language-${language}"${vPre}><code class="language-${language}">`,
                              '</code></pre>'],
  pygments: (language, vPre) => [`<div class="highlight language-${language}"><pre${vPre}>`, '</pre></div>'],
};
const lineNumberClasses = { colorune: 'lineno', hljs: 'hljs-ln', prism: 'line-number', pygments: 'linenos' };
const LINE = '<span class="line">';

// The fence's info, as VitePress reads it: language, marked lines, numbering;
// the marks may have been taken out of it as an attribute (by markdown-it-attrs,
// as in VitePress).
function readInfo(info, numberAll, attributes) {
  let text = info.replace(/\[.*\]/, '').replace(/ active( |$)/, ' ').trim();
  const attribute = attributes && attributes[0] && attributes[0][0];
  if (!/{[\d,-]+}/.test(text) && /^[\d,-]+$/.test(attribute)) text += ' {' + attribute + '}';
  const language = text.replace(/=(\d*)/, '').replace(/:(no-)?line-numbers({| |$|=\d*).*/, '')
    .replace(/(-vue|{| ).*$/, '').toLowerCase();
  const marks = new Set();
  const ranges = /{([\d,-]+)}/.exec(text);
  if (ranges !== null) {
    for (const range of ranges[1].split(',')) {
      const [first, last] = range.split('-').map((number) => parseInt(number, 10));
      if (first > 0 && last >= first) {
        for (let line = first; line <= Math.min(last, first + LARGEST_START); ++line) marks.add(line);
      } else if (first > 0) {
        marks.add(first);
      }
    }
  }
  const numbered = numberAll ? !/:no-line-numbers($| )/.test(text) : /:line-numbers($| |=|{)/.test(text);
  const start = /=(\d+)/.exec(text);
  return { language, vue: /-vue(?=:|$| |{)/.test(text), marks, numbered,
           start: start === null ? 1 : Math.min(Math.max(parseInt(start[1], 10), 1), LARGEST_START) };
}

function colorune(md, options) {
  if (md === null || typeof md !== 'object' || md.options === null || typeof md.options !== 'object' ||
      md.renderer === null || typeof md.renderer !== 'object') {
    throw new TypeError('colorune/markdown-it: a plugin of markdown-it: md.use(colorune, options)');
  }
  if (options !== undefined && options !== null && typeof options !== 'object') {
    throw new TypeError('colorune/markdown-it: the options must be an object');
  }
  const { vPre = true, markClass = 'highlighted', lineNumbers = false, markup = 'colorune', ...settings } =
    options || {};
  if (settings.noPre) {
    throw new TypeError('colorune/markdown-it: noPre is no option of the plugin: a fence must be a pre element');
  }
  if (settings.style) {
    throw new TypeError('colorune/markdown-it: style is no option of the plugin: link colorune/colorune.css');
  }
  if (!Object.hasOwn(frames, markup)) {
    throw new RangeError('colorune/markdown-it: markup must be ' + Object.keys(frames).join(', ') + ', not ' +
                         String(markup));
  }
  if (typeof markClass !== 'string' || !/^[\w-]+$/.test(markClass)) {
    throw new TypeError('colorune/markdown-it: markClass must be a class name');
  }
  // A bad tab width, reading or theme throws now, not at the first fence.
  const empty = toHtml('', settings);
  // With a VS Code theme (theme, or themes: { light, dark }), the frame takes
  // the theme's class and colours, and the numbers the theme's colour.
  const themed = settings.theme !== undefined || settings.themes !== undefined;
  if (themed && options.markup !== undefined) {
    throw new TypeError('colorune/markdown-it: a theme gives the markup: not with markup');
  }
  const frame = themed ? /^<pre class="([^"]*)" style="([^"]*)">/.exec(empty) : null;
  const numberStyle = themed ?
    ` style="${/<span style="([^"]*)">/.exec(toHtml('', Object.assign({}, settings, { lineNumbers: true })))[1]};` +
      '-webkit-user-select:none;user-select:none"' : '';

  // The fragment of [code] for the fence read from [info].
  function render(code, info, attributes) {
    const fence = readInfo(info, lineNumbers, attributes);
    const language = fence.language.replace(/[^\w+#-]/g, '');
    const pre = vPre && !fence.vue ? ' v-pre' : '';
    const [open, close] = themed ?
      [`<pre class="${frame[1]} language-${language}" style="${frame[2]}"${pre}><code>`, '</code></pre>'] :
      frames[markup](language, pre);
    const lineNumber = lineNumberClasses[markup] + ' vp-copy-ignore';
    const skipped = fence.numbered ? fence.start - 1 : 0;
    const body = '\n'.repeat(skipped) + (code.endsWith('\n') ? code.slice(0, -1) : code);
    const html = toHtml(body, Object.assign({}, settings, {
      lineNumbers: fence.numbered,
      markup: Object.assign(themed ? {} : { base: markup }, {
        frame: [open, close], line: [LINE, '</span>'],
        lineNumber: [`<span class="${lineNumber}" aria-hidden="true"${numberStyle}>`, '</span>'],
      }),
    }));
    // Each line begins with LINE, after its number, and no source text can
    // spell LINE (its "<" is escaped): the skipped lines go, and the marked
    // ones get the class. A piece is a line, its line feed and the next
    // line's number.
    const lines = html.slice(open.length, html.length - close.length).split(LINE);
    let text = open + lines[skipped].slice(skipped === 0 ? 0 : lines[skipped].lastIndexOf('\n') + 1);
    for (let line = 1 + skipped; line < lines.length; ++line) {
      text += (fence.marks.has(line - skipped) ? `<span class="line ${markClass}">` : LINE) + lines[line];
    }
    return { language: fence.language, html: text + close };
  }

  const isFrame = (html) => html.startsWith('<pre');
  let pending = null;  // the fragment the rule has made, for the highlight function to hand over
  const previousHighlight = md.options.highlight;
  md.options.highlight = function (code, language, attributes) {
    if (pending !== null) {
      const html = pending;
      pending = null;
      return html;
    }
    // Called as markdown-it calls it, without the rule.
    const info = language + (attributes ? ' ' + attributes : '');
    if (languages.has(readInfo(info, lineNumbers).language)) return render(code, info).html;
    return previousHighlight ? previousHighlight.call(this, code, language, attributes) : '';
  };

  const previousFence = md.renderer.rules.fence;
  md.renderer.rules.fence = function (tokens, index, mdOptions, env, renderer) {
    const token = tokens[index];
    const { language, html } = languages.has(readInfo(token.info, lineNumbers).language)
      ? render(token.content, token.info, token.attrs) : { language: null, html: null };
    if (html === null) return previousFence(tokens, index, mdOptions, env, renderer);
    if (!isFrame(html)) return html + '\n';
    const info = token.info;
    token.info = language;
    pending = html;
    try {
      return previousFence(tokens, index, mdOptions, env, renderer);
    } finally {
      token.info = info;
      pending = null;
    }
  };
}
