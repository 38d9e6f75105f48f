// The package's API over the module above (Module, instantiated synchronously
// as this file is loaded, so that the first call may come at once: markdown-it
// asks for a fence's HTML synchronously). Appended to the WebAssembly glue by
// the web build, once for the ES module and once for the CommonJS one.
//
// Each call copies its source into the module's memory, calls
// colorune_to_html, and takes the fragment out; everything it allocates there
// is freed before it returns, so that the memory a large call took serves the
// next ones.
const { convert, toHtml, spans, version } = (function () {
  'use strict';
  const ENOMEM = 2;
  // The markups built in, and the parts of a markup (include/colorune.h).
  const MARKUP_NAMES = ['colorune', 'hljs', 'pygments', 'prism'];
  const MARKUP_PARTS = {
    frame: 0, frameNoPre: 1, line: 2, lineNumber: 3, keyword: 4, comment: 5, string: 6, directive: 7, type: 8,
    constant: 9, number: 10, function: 11, operator: 12, escape: 13, headerName: 14,
  };
  const LONGEST_MARKUP_TEXT = 256;
  // A request this large wraps around in the module's 32-bit sizes; the
  // memory holds at most 2 GiB anyway.
  const LARGEST_REQUEST = 0xfff00000;

  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  // The NUL-terminated string at [address] in the module's memory.
  function cString(address) {
    return decoder.decode(Module.HEAPU8.subarray(address, Module.HEAPU8.indexOf(0, address)));
  }

  // The flags' names and bits ({ lineNumbers: 1, ... }), from the library's table of options.
  const FLAGS = JSON.parse(cString(Module._colorune_js_option_flags()));

  function outOfMemory(name) {
    return new Error('colorune.' + name + ': out of memory: the source and its fragment together must fit in ' +
                     'the 2 GiB of WebAssembly memory (sources up to a few hundred megabytes)');
  }

  // The module's copies of the markups built in, made as they are first asked
  // for, and kept.
  const builtInMarkups = new Map();

  // Bytes put in the module's memory, NUL-terminated: their address, to free.
  function putString(text, name) {
    const bytes = encoder.encode(text);
    const at = Module._malloc(bytes.length + 1);
    if (at === 0) throw outOfMemory(name);
    Module.HEAPU8.set(bytes, at);
    Module.HEAPU8[at + bytes.length] = 0;
    return at;
  }

  // A new copy of the markup built in under [base] in the module's memory.
  function newMarkup(base, name) {
    if (!MARKUP_NAMES.includes(base)) {
      throw new RangeError('colorune.' + name + ': the markups built in are ' + MARKUP_NAMES.join(', ') + ', not ' +
                           String(base));
    }
    const text = putString(base, name);
    const cell = Module._malloc(4);
    const status = cell === 0 ? ENOMEM : Module._colorune_markup_new(text, cell);
    const markup = cell === 0 ? 0 : Module.HEAPU32[cell >> 2];
    Module._free(cell);
    Module._free(text);
    if (status !== 0) throw outOfMemory(name);
    return markup;
  }

  // The markup of [options] in the module's memory (0 for colorune's own), and
  // whether the caller must free it: a name, or the caller's texts by part on
  // a markup built in (base).
  function markupOf(options, name) {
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
        Module._colorune_markup_set(own, MARKUP_PARTS[part], open, close);
        Module._free(open);
        Module._free(close);
      }
    } catch (error) {
      Module._colorune_markup_free(own);
      throw error;
    }
    return [own, true];
  }

  // The option bits and the tab width of [options], checked.
  function settings(options, name) {
    if (options === undefined || options === null) return [0, 4];
    if (typeof options !== 'object') throw new TypeError('colorune.' + name + ': the options must be an object');
    let tabWidth = options.tabWidth;
    if (tabWidth === undefined) {
      tabWidth = 4;
    } else if (!Number.isInteger(tabWidth) || tabWidth < 1 || tabWidth > 99) {
      throw new RangeError('colorune.' + name + ': tabWidth must be a whole number from 1 to 99, not ' +
                           String(tabWidth));
    }
    let flags = 0;
    for (const name in FLAGS) flags |= options[name] ? FLAGS[name] : 0;
    return [flags, tabWidth];
  }

  // Room for two result cells (the fragment's address and length), then
  // [capacity] bytes of source; 0 when there is no memory for it.
  function reserve(capacity) {
    return capacity > LARGEST_REQUEST ? 0 : Module._malloc(capacity + 8);
  }

  // Converts the [length] bytes at [block] + 8 in the markup of [options] and
  // frees [block]; hands the fragment, in the module's memory, to [take] and
  // returns what it returns.
  function run(block, length, flags, tabWidth, options, name, take) {
    let markup;
    try {
      markup = options ? markupOf(options, name) : [0, false];
    } catch (error) {
      Module._free(block);
      throw error;
    }
    const status = Module._colorune_to_html_markup(block + 8, length, flags, tabWidth, markup[0], block, block + 4);
    if (markup[1]) Module._colorune_markup_free(markup[0]);
    // The memory may have grown during the call: the views are taken anew.
    const cells = Module.HEAPU32;
    const html = cells[block >> 2];
    const size = cells[(block >> 2) + 1];
    Module._free(block);
    if (status === ENOMEM) throw outOfMemory(name);
    if (status !== 0) throw new Error('colorune.' + name + ': the conversion failed (status ' + status + ')');
    try {
      return take(Module.HEAPU8.subarray(html, html + size));
    } finally {
      Module._colorune_free(html);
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
    const [flags, tabWidth] = settings(options, 'convert');
    const block = reserve(bytes.length);
    if (block === 0) throw outOfMemory('convert');
    Module.HEAPU8.set(bytes, block + 8);
    return run(block, bytes.length, flags, tabWidth, options, 'convert', (fragment) => fragment.slice());
  }

  // The text as UTF-8 in the module's memory, after two result cells: the
  // block and the bytes' count.
  function encodeText(text, name) {
    // First as many bytes as the text has UTF-16 units, which ASCII fills
    // exactly; what does not fit then gets the most it can need, 3 bytes a unit.
    let capacity = text.length;
    let block = reserve(capacity);
    if (block === 0) throw outOfMemory(name);
    let { read, written } = encoder.encodeInto(text, Module.HEAPU8.subarray(block + 8, block + 8 + capacity));
    if (read < text.length) {
      const rest = text.length - read;
      capacity = written + 3 * rest;
      const larger = capacity > LARGEST_REQUEST ? 0 : Module._realloc(block, capacity + 8);
      if (larger === 0) {
        Module._free(block);
        throw outOfMemory(name);
      }
      block = larger;
      written += encoder.encodeInto(text.slice(read), Module.HEAPU8.subarray(block + 8 + written, block + 8 + capacity))
                   .written;
    }
    return [block, written];
  }

  function toHtml(text, options) {
    if (typeof text !== 'string') throw new TypeError('colorune.toHtml: the source must be a string');
    // Always read as UTF-8, which is what the text becomes: options.utf8 changes nothing.
    const [flags, tabWidth] = settings(options, 'toHtml');
    const [block, written] = encodeText(text, 'toHtml');
    return run(block, written, flags | FLAGS.utf8, tabWidth, options, 'toHtml', (fragment) => {
      try {
        return decodePieces(fragment);
      } catch (error) {
        if (!(error instanceof RangeError)) throw error;
        throw new Error('colorune.toHtml: out of memory: the fragment, ' + fragment.length + ' bytes, is longer ' +
                        'than a JavaScript string can be; convert gives it as bytes');
      }
    });
  }

  // The spans' kinds, by the API's numbers: the parts of a markup from the
  // keyword on.
  const SPAN_KINDS = [null, null, null, null, 'keyword', 'comment', 'string', 'directive', 'type', 'constant',
                      'number', 'function', 'operator', 'escape', 'headerName'];
  let ended = null;  // the spans of the call being made: kind, start, length
  let spanFunction = 0;  // added to the module's table at the first call

  function spans(text, options) {
    if (typeof text !== 'string') throw new TypeError('colorune.spans: the source must be a string');
    const [flags] = settings(options, 'spans');
    const [block, written] = encodeText(text, 'spans');
    if (spanFunction === 0) {
      spanFunction = Module.addFunction((context, kind, start, length) => {
        ended.push(kind, start, length);
        return 0;
      }, 'iiiii');
    }
    ended = [];
    const status = Module._colorune_spans(block + 8, written, flags | FLAGS.utf8, spanFunction, 0);
    Module._free(block);
    const list = ended;
    ended = null;
    if (status === ENOMEM) throw outOfMemory('spans');
    if (status !== 0) throw new Error('colorune.spans: the conversion failed (status ' + status + ')');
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

  const version = cString(Module._colorune_version());

  return { convert, toHtml, spans, version };
})();
