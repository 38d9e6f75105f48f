// The package's API over the WebAssembly module that createColoruneModule (the
// glue above) makes. Appended to the glue by the web build, once for the ES
// module and once for the CommonJS one, with the versions filled in.
//
// One instance serves the process, whatever mix of import and require loads
// the package: the first of the two builds to load leaves its API on
// globalThis under a key of this version, and the other takes it from there.
// The instance is made at the first call, not at the import, so that a page
// whose Content-Security-Policy forbids WebAssembly fails at that call with a
// message that says so, rather than taking the importing module down with it.
//
// Each call copies its source into the module's memory, calls
// colorune_to_html_markup (or colorune_spans), and takes the fragment out;
// everything it allocates there is freed before it returns, but for the
// markups built in, which are made once an instance. WebAssembly memory never shrinks: after a call
// that grew it past KEPT_MEMORY the instance is let go (the garbage collector
// takes its memory) and the next call makes a new one, in about a millisecond.
const { convert, toHtml, spans, version } = (function () {
  'use strict';
  const KEY = Symbol.for('colorune @PACKAGE_VERSION@');
  if (globalThis[KEY] !== undefined) return globalThis[KEY];

  const ENOMEM = 2;
  // The markups built in, and the parts of a markup (include/colorune.h).
  const MARKUP_NAMES = ['colorune', 'hljs', 'pygments', 'prism'];
  const MARKUP_PARTS = {
    frame: 0, frameNoPre: 1, line: 2, lineNumber: 3, keyword: 4, comment: 5, string: 6, directive: 7, type: 8,
    constant: 9, number: 10, function: 11, operator: 12, escape: 13, headerName: 14,
  };
  const LONGEST_MARKUP_TEXT = 256;
  const KEPT_MEMORY = 64 * 1024 * 1024;
  // A request this large wraps around in the module's 32-bit sizes; the
  // memory holds at most 2 GiB anyway.
  const LARGEST_REQUEST = 0xfff00000;

  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  let module = null;
  let FLAGS = null;  // { lineNumbers: 1, ... }, from the library's table of options
  // What lives in the instance's memory and goes with it: the markups built
  // in, made as they are first asked for, and the span function, added to its
  // table at the first call of spans.
  let builtInMarkups = new Map();
  let themeMarkups = [];
  let spanFunction = 0;
  // The themes last used, each with its markup in the module (and the
  // plugin's frame for a language): a site uses a few, and a theme made anew
  // for each call is not kept past this many.
  const KEPT_THEMES = 16;

  // The NUL-terminated string at [address] in the module's memory.
  function cString(address) {
    return decoder.decode(module.HEAPU8.subarray(address, module.HEAPU8.indexOf(0, address)));
  }

  function instance(name) {
    if (module !== null) return module;
    try {
      module = createColoruneModule({ print() {}, printErr() {} });
    } catch (error) {
      throw new Error('colorune.' + name + ': the WebAssembly module could not be made (a Content-Security-Policy ' +
                      'must allow it with \'wasm-unsafe-eval\' in script-src): ' + String(error), { cause: error });
    }
    if (FLAGS === null) {
      FLAGS = JSON.parse(cString(module._colorune_js_option_flags()));
      learnReadings();
    }
    return module;
  }

  // After a call: the memory back, if the call took more than is kept.
  function settle() {
    if (module !== null && module.HEAPU8.length > KEPT_MEMORY) {
      module = null;
      builtInMarkups = new Map();
      themeMarkups = [];
      spanFunction = 0;
    }
  }

  function outOfMemory(name) {
    return new Error('colorune.' + name + ': out of memory: the source and its fragment together must fit in ' +
                     'the 2 GiB of WebAssembly memory (sources up to a few hundred megabytes)');
  }

  // Bytes put in the module's memory, NUL-terminated: their address, to free.
  function putString(text, name) {
    const bytes = encoder.encode(text);
    const at = module._malloc(bytes.length + 1);
    if (at === 0) throw outOfMemory(name);
    module.HEAPU8.set(bytes, at);
    module.HEAPU8[at + bytes.length] = 0;
    return at;
  }

  // A new copy of the markup built in under [base] in the module's memory.
  function newMarkup(base, name) {
    if (!MARKUP_NAMES.includes(base)) {
      throw new RangeError('colorune.' + name + ': the markups built in are ' + MARKUP_NAMES.join(', ') + ', not ' +
                           String(base));
    }
    const text = putString(base, name);
    const cell = module._malloc(4);
    const status = cell === 0 ? ENOMEM : module._colorune_markup_new(text, cell);
    const markup = cell === 0 ? 0 : module.HEAPU32[cell >> 2];
    module._free(cell);
    module._free(text);
    if (status !== 0) throw outOfMemory(name);
    return markup;
  }

  // A markup of the caller's (the texts by part, on a markup built in: base)
  // in the module's memory, for the caller to free.
  function ownMarkup(markup, name) {
    const own = newMarkup(markup.base === undefined ? 'colorune' : markup.base, name);
    try {
      for (const [part, texts] of Object.entries(markup)) {
        if (part === 'base') continue;
        if (!Object.hasOwn(MARKUP_PARTS, part)) {
          throw new TypeError('colorune.' + name + ': a markup has no part called ' + part);
        }
        if (!Array.isArray(texts) || texts.length !== 2 || texts.some((text) => typeof text !== 'string')) {
          throw new TypeError('colorune.' + name + ': markup.' + part + ' must be two strings, [open, close]');
        }
        for (const text of texts) {
          if (encoder.encode(text).length > LONGEST_MARKUP_TEXT || text.includes('\0')) {
            throw new RangeError('colorune.' + name + ': a text of markup.' + part + ' must be at most ' +
                                 LONGEST_MARKUP_TEXT + ' bytes of UTF-8, without NUL');
          }
        }
        const open = putString(texts[0], name);
        const close = putString(texts[1], name);
        module._colorune_markup_set(own, MARKUP_PARTS[part], open, close);
        module._free(open);
        module._free(close);
      }
    } catch (error) {
      module._colorune_markup_free(own);
      throw error;
    }
    return own;
  }

  // The markup of a VS Code theme (options.theme), or of two (options.themes:
  // { light, dark }), with the frame, the lines and their numbers of
  // options.markup where it gives them; kept with the theme objects it was
  // made of (a theme is read at its first use).
  const LAYOUT = ['frame', 'frameNoPre', 'line', 'lineNumber'];
  function themedMarkup(options, name) {
    if (options.style) throw new TypeError('colorune.' + name + ': a theme gives the colours: not with style');
    if (options.theme !== undefined && options.themes !== undefined) {
      throw new TypeError('colorune.' + name + ': theme or themes, not both');
    }
    const layout = options.markup;
    if (layout !== undefined && (layout === null || typeof layout !== 'object' ||
                                 Object.keys(layout).some((part) => !LAYOUT.includes(part)))) {
      throw new TypeError('colorune.' + name + ': with a theme, markup may give the ' + LAYOUT.join(', ') +
                          ' alone: the theme gives the rest');
    }
    const pair = options.themes !== undefined;
    if (pair && (options.themes === null || typeof options.themes !== 'object')) {
      throw new TypeError('colorune.' + name + ': themes must be { light, dark }');
    }
    const light = pair ? options.themes.light : options.theme;
    const dark = pair ? options.themes.dark : null;
    const key = layout === undefined ? '' : JSON.stringify(LAYOUT.map((part) => layout[part]));
    let kept = themeMarkups.find((entry) => entry.light === light && entry.dark === dark && entry.key === key);
    if (kept === undefined) {
      const { markup, lineComment } = coloruneThemes.markupOf(pair ? { light, dark } : light, name);
      kept = { light, dark, key, handle: ownMarkup(Object.assign(markup, layout), name), comment: markup.comment[0],
               lineComment };
      themeMarkups.push(kept);
      if (themeMarkups.length > KEPT_THEMES) module._colorune_markup_free(themeMarkups.shift().handle);
    }
    return [kept.handle, false, kept];
  }

  // The markup of [options] in the module's memory (0 for colorune's own), and
  // whether the caller must free it: a name, or the caller's texts by part.
  function markupOf(options, name) {
    if (options.theme !== undefined || options.themes !== undefined) return themedMarkup(options, name);
    const markup = options.markup;
    if (markup === undefined || markup === 'colorune') return [0, false];
    if (typeof markup === 'string') {
      if (!builtInMarkups.has(markup)) builtInMarkups.set(markup, newMarkup(markup, name));
      return [builtInMarkups.get(markup), false];
    }
    if (markup === null || typeof markup !== 'object') {
      throw new TypeError('colorune.' + name + ': markup must be the name of a markup built in or an object of texts');
    }
    if (options.style) {
      throw new TypeError('colorune.' + name + ': style has no colours to give a markup of your own');
    }
    return [ownMarkup(markup, name), true];
  }

  // The option bits of each reading, once the library's table is known.
  let READINGS = null;
  function learnReadings() {
    READINGS = { fine: FLAGS.fine | FLAGS.modern, modern: FLAGS.modern, classic: 0 };
  }

  // The reading of [options]: reading, or else the flags fine and modern
  // (modern: false is the classic reading), or else the default.
  function readingOf(options, name) {
    if (options.reading !== undefined) {
      if (!Object.hasOwn(READINGS, options.reading)) {
        throw new RangeError('colorune.' + name + ': reading must be ' + Object.keys(READINGS).join(', ') +
                             ', not ' + String(options.reading));
      }
      if (options.modern !== undefined || options.fine !== undefined) {
        throw new TypeError('colorune.' + name + ': give reading or the flags modern and fine, not both');
      }
      return READINGS[options.reading];
    }
    if (options.fine) return READINGS.fine;
    if (options.modern === false) return READINGS.classic;
    if (options.modern || options.fine === false) return READINGS.modern;
    return READINGS.fine;
  }

  // The option bits and the tab width of [options], checked. A string is read
  // as UTF-8, and so are [bytes] unless shiftJis (or utf8: false) is given.
  function settings(options, name, bytes) {
    if (options === undefined || options === null) return [READINGS.fine | FLAGS.utf8, 4];
    if (typeof options !== 'object') throw new TypeError('colorune.' + name + ': the options must be an object');
    let tabWidth = options.tabWidth;
    if (tabWidth === undefined) {
      tabWidth = 4;
    } else if (!Number.isInteger(tabWidth) || tabWidth < 1 || tabWidth > 99) {
      throw new RangeError('colorune.' + name + ': tabWidth must be a whole number from 1 to 99, not ' +
                           String(tabWidth));
    }
    let flags = readingOf(options, name) | FLAGS.utf8;
    for (const flag in FLAGS) {
      if (flag !== 'modern' && flag !== 'fine' && flag !== 'utf8' && options[flag]) flags |= FLAGS[flag];
    }
    if (options.shiftJis) {
      if (!bytes) throw new TypeError('colorune.' + name + ': a string is read as UTF-8; convert takes Shift_JIS bytes');
      if (options.utf8) throw new TypeError('colorune.' + name + ': shiftJis or utf8, not both');
    }
    if (bytes && (options.shiftJis === true || options.utf8 === false)) flags &= ~FLAGS.utf8;
    return [flags, tabWidth];
  }

  // Room for two result cells (the fragment's address and length), then
  // [capacity] bytes of source; 0 when there is no memory for it.
  function reserve(capacity) {
    return capacity > LARGEST_REQUEST ? 0 : module._malloc(capacity + 8);
  }

  // Converts the [length] bytes at [block] + 8 in the markup of [options] and
  // frees [block]; hands the fragment, in the module's memory, to [take] and
  // returns what it returns.
  function run(block, length, flags, tabWidth, options, name, take) {
    let markup;
    try {
      markup = options ? markupOf(options, name) : [0, false];
    } catch (error) {
      module._free(block);
      throw error;
    }
    const status = module._colorune_to_html_markup(block + 8, length, flags, tabWidth, markup[0], block, block + 4);
    if (markup[1]) module._colorune_markup_free(markup[0]);
    // The memory may have grown during the call: the views are taken anew.
    const cells = module.HEAPU32;
    const html = cells[block >> 2];
    const size = cells[(block >> 2) + 1];
    module._free(block);
    if (status === ENOMEM) throw outOfMemory(name);
    if (status !== 0) throw new Error('colorune.' + name + ': the conversion failed (status ' + status + ')');
    try {
      return take(module.HEAPU8.subarray(html, html + size), markup[2]);
    } finally {
      module._colorune_free(html);
    }
  }

  // The fragment as a string, decoded in pieces of at most PIECE bytes joined
  // as V8 joins strings, without copying them. A string of more than about
  // 128 KiB is allocated by V8 in fresh pages of its own, which costs a fragment
  // of 300 KB as much time as converting it; pieces are allocated where small
  // strings are, and the string is made flat only if and when something needs
  // it so (markdown-it joins the fences into the page before it is written out).
  // The fragment of a UTF-8 text is UTF-8 itself: a piece ends before a
  // continuation byte, never inside a character.
  const PIECE = 65536;
  function decodePieces(fragment) {
    if (fragment.length <= PIECE) return decoder.decode(fragment);
    let text = '';
    for (let start = 0; start < fragment.length;) {
      let end = Math.min(start + PIECE, fragment.length);
      while (end < fragment.length && (fragment[end] & 0xc0) === 0x80) --end;
      text += decoder.decode(fragment.subarray(start, end));
      start = end;
    }
    return text;
  }

  function convert(bytes, options) {
    if (!(bytes instanceof Uint8Array)) throw new TypeError('colorune.convert: the source must be a Uint8Array');
    if (options && (options.theme !== undefined || options.themes !== undefined)) {
      throw new TypeError('colorune.convert: a theme is toHtml\'s option');
    }
    instance('convert');
    const [flags, tabWidth] = settings(options, 'convert', true);
    try {
      const block = reserve(bytes.length);
      if (block === 0) throw outOfMemory('convert');
      module.HEAPU8.set(bytes, block + 8);
      return run(block, bytes.length, flags, tabWidth, options, 'convert', (fragment) => fragment.slice());
    } finally {
      settle();
    }
  }

  // The text as UTF-8 in the module's memory, after two result cells: the
  // block and the bytes' count.
  function encodeText(text, name) {
    // First as many bytes as the text has UTF-16 units, which ASCII fills
    // exactly; what does not fit then gets the most it can need, 3 bytes a unit.
    let capacity = text.length;
    let block = reserve(capacity);
    if (block === 0) throw outOfMemory(name);
    let { read, written } = encoder.encodeInto(text, module.HEAPU8.subarray(block + 8, block + 8 + capacity));
    if (read < text.length) {
      const rest = text.length - read;
      capacity = written + 3 * rest;
      const larger = capacity > LARGEST_REQUEST ? 0 : module._realloc(block, capacity + 8);
      if (larger === 0) {
        module._free(block);
        throw outOfMemory(name);
      }
      block = larger;
      written += encoder.encodeInto(text.slice(read), module.HEAPU8.subarray(block + 8 + written, block + 8 + capacity))
                   .written;
    }
    return [block, written];
  }

  // A theme's line comments, where it tells them from block comments: the
  // markup opens every comment as a block comment, and each comment element
  // that begins with // gets the line comment's opening text, and so does the
  // next one where it ends in a backslash (the comment goes on in the next
  // line); a block comment that has not ended by the end of its element goes
  // on in the next.
  function lineComments(html, theme) {
    let text = '';
    let from = 0;
    let goesOn = null;  // the kind of the comment that goes on in the next element
    for (let at = html.indexOf(theme.comment); at >= 0; at = html.indexOf(theme.comment, at + 1)) {
      const start = at + theme.comment.length;
      const end = html.indexOf('</span>', start);
      const isLine = goesOn !== null ? goesOn === 'line' : html.startsWith('//', start);
      const body = html.slice(start, end);
      goesOn = isLine ? (body.endsWith('\\') ? 'line' : null) : (goesOn === null && body.length < 4) ||
        !body.endsWith('*/') ? 'block' : null;
      if (isLine) {
        text += html.slice(from, at) + theme.lineComment;
        from = start;
      }
    }
    return text + html.slice(from);
  }

  function toHtml(text, options) {
    if (typeof text !== 'string') throw new TypeError('colorune.toHtml: the source must be a string');
    instance('toHtml');
    const [flags, tabWidth] = settings(options, 'toHtml', false);
    try {
      const [block, written] = encodeText(text, 'toHtml');
      return run(block, written, flags, tabWidth, options, 'toHtml', (fragment, theme) => {
        try {
          const html = decodePieces(fragment);
          return theme !== undefined && theme.lineComment !== null ? lineComments(html, theme) : html;
        } catch (error) {
          if (!(error instanceof RangeError)) throw error;
          throw new Error('colorune.toHtml: out of memory: the fragment, ' + fragment.length + ' bytes, is longer ' +
                          'than a JavaScript string can be; convert gives it as bytes');
        }
      });
    } finally {
      settle();
    }
  }

  // The spans' kinds, by the API's numbers: the parts of a markup from the
  // keyword on.
  const SPAN_KINDS = [null, null, null, null, 'keyword', 'comment', 'string', 'directive', 'type', 'constant',
                      'number', 'function', 'operator', 'escape', 'headerName'];
  let ended = null;  // the spans of the call being made: kind, start, length

  function spans(text, options) {
    if (typeof text !== 'string') throw new TypeError('colorune.spans: the source must be a string');
    instance('spans');
    const [flags] = settings(options, 'spans', false);
    let list;
    let written;
    try {
      let block;
      [block, written] = encodeText(text, 'spans');
      if (spanFunction === 0) {
        spanFunction = module.addFunction((context, kind, start, length) => {
          ended.push(kind, start, length);
          return 0;
        }, 'iiiii');
      }
      ended = [];
      const status = module._colorune_spans(block + 8, written, flags, spanFunction, 0);
      module._free(block);
      list = ended;
      ended = null;
      if (status === ENOMEM) throw outOfMemory('spans');
      if (status !== 0) throw new Error('colorune.spans: the conversion failed (status ' + status + ')');
    } finally {
      settle();
    }
    // Offsets in UTF-16 units: the bytes' own where the text is ASCII.
    let units = null;
    if (written !== text.length) {
      units = new Uint32Array(written + 1);
      let byte = 0;
      for (let unit = 0; unit < text.length;) {
        const code = text.codePointAt(unit);  // a lone surrogate is U+FFFD's three bytes
        const bytes = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        units.fill(unit, byte, byte + bytes);
        byte += bytes;
        unit += code > 0xffff ? 2 : 1;
      }
      units[byte] = text.length;
    }
    const unitOf = (offset) => (units === null ? offset : units[offset]);
    const result = [];
    for (let i = 0; i < list.length; i += 3) {
      const start = unitOf(list[i + 1]);
      result.push({ kind: SPAN_KINDS[list[i]], start, length: unitOf(list[i + 1] + list[i + 2]) - start });
    }
    return result;
  }

  const api = Object.freeze({ convert, toHtml, spans, version: '@LIBRARY_VERSION@' });
  Object.defineProperty(globalThis, KEY, { value: api });
  return api;
})();
