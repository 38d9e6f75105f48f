// What the converter page's Worker does, off the page's thread: reads the
// sources, guesses how their bytes are read, converts them, decodes the
// fragment and cuts it into the preview's pieces, with their sizes. The page
// starts it with colorune.startWorker(coloruneConvertWorker): the function's
// text is all the Worker gets, so it names nothing from around it.
//
// Messages from the page (each answered with one of the same type, or with
// 'failed'):
//   convert {job, source: {id, file | text}, encoding, anyway, options, layout}
//       a conversion; a newer one makes it stale, and it stops at its next
//       pause. Answered with 'progress' messages, 'reading' (how the bytes are
//       read), then 'binary' (not converted: the bytes look binary, and anyway
//       was not set) or 'converted'.
//   piece {job, index}        the HTML of a piece of the preview
//   layout {job, layout}      the pieces' sizes again, for a new width
//   blob {job, what, request} the fragment's bytes ('fragment'), its text in
//                             UTF-8 ('text') or, for editors, the fragment with
//                             inline styles and the source's text ('rich')
function coloruneConvertWorker(colorune) {
  'use strict';
  // Lines in a piece of the preview, and pieces at most: a fragment of more
  // lines than the two allow has longer pieces after the first, so that the
  // page places no more elements than that, and shows the first at once.
  const kPieceLines = 300;
  const kMostPieces = 1000;
  // A fragment this long or shorter is sent whole, for the page's text box.
  const kLargestSentText = 300000;
  // Work between two pauses, in characters or bytes, so that a newer message
  // (a stale conversion, a piece for the preview) waits at most a few ms.
  const kSlice = 1 << 22;
  // A NUL in the first bytes, or more than this share of control bytes, and
  // a file is taken for binary.
  const kBinaryLook = 8192;
  const kBinaryControlShare = 0.3;

  // The classes of characters beyond ASCII where lines wrap, and widths that
  // tell a column's from the others.
  const kWide = 128;
  const kOther = 129;
  const kNoBreakSpace = 130;
  const kBreakClasses = 131;
  const kWidthClasses = { column: 1, wide: 2, half: 3 };

  const names = { 'shift_jis': 'Shift_JIS', 'utf-8': 'UTF-8', 'euc-jp': 'EUC-JP', 'windows-1252': 'Windows-1252' };
  const sources = new Map();  // id: Promise of the bytes, the last few read
  let latest = 0;             // the newest conversion asked for
  let shown = null;           // the last conversion done

  const post = (message, transfer) => self.postMessage(message, transfer || []);
  // How far a conversion is, said at most every 50 ms, or when a stage starts.
  let said = 0;
  function progress(job, stage, done, total) {
    const now = performance.now();
    if (done > 0 && now - said < 50) return;
    said = now;
    post({ type: 'progress', job, stage, done, total });
  }
  class Stale extends Error {}
  // Lets the messages that came meanwhile in, then goes on unless a newer
  // conversion came among them.
  function pause(job) {
    return new Promise((resolve, reject) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => (job === latest ? resolve() : reject(new Stale()));
      channel.port2.postMessage(null);
    });
  }

  // A file's bytes, read in pieces with progress; a typed text's, as UTF-8.
  async function bytesOf(source, job) {
    if (source.text !== undefined) return new TextEncoder().encode(source.text);
    if (!sources.has(source.id)) {
      sources.set(source.id, (async () => {
        const bytes = new Uint8Array(source.file.size);
        const reader = source.file.stream().getReader();
        for (let at = 0; ;) {
          const { done, value } = await reader.read();
          if (done) return at === bytes.length ? bytes : bytes.subarray(0, at);
          bytes.set(value.subarray(0, bytes.length - at), at);
          at += value.length;
          progress(latest, 'Reading', at, bytes.length);
        }
      })());
      for (const id of sources.keys()) if (sources.size > 3) sources.delete(id);
    }
    return sources.get(source.id);
  }

  // Whether the bytes read as text in that encoding. Western text often
  // decodes without error as Shift_JIS too, into the user-defined area and
  // half-width katakana: neither counts as clean, katakana unless the text has
  // other Japanese too.
  function decodes(bytes, name) {
    let text;
    try {
      text = new TextDecoder(name, { fatal: true }).decode(bytes);
    } catch (e) {
      return false;
    }
    if (name === 'utf-8' || name === 'windows-1252') return true;
    return !/[\ue000-\uf8ff]/.test(text) && (!/[\uff61-\uff9f]/.test(text) || /[\u3040-\u30ff\u4e00-\u9fff]/.test(text));
  }
  const hasHighBytes = (bytes) => bytes.some((b) => b >= 0x80);

  // The encoding a file's bytes are read as when the user has chosen none, and
  // why. Windows-1252 decodes any bytes, so it can only be the last resort.
  function guessEncoding(bytes) {
    if (!hasHighBytes(bytes)) return { encoding: 'utf-8', why: 'the bytes are ASCII, read alike in all four' };
    if (decodes(bytes, 'utf-8')) return { encoding: 'utf-8', why: 'the bytes are well-formed UTF-8' };
    const sjis = decodes(bytes, 'shift_jis');
    const euc = decodes(bytes, 'euc-jp');
    if (sjis && euc) {
      return { encoding: 'shift_jis', warn: true,
               why: 'the bytes are not UTF-8 and read cleanly both as Shift_JIS and as EUC-JP; Shift_JIS was' +
                    ' taken. Choose EUC-JP if the characters look wrong' };
    }
    if (sjis) return { encoding: 'shift_jis', why: 'the bytes are not UTF-8 and read cleanly as Shift_JIS' };
    if (euc) return { encoding: 'euc-jp', why: 'the bytes are not UTF-8 and read cleanly as EUC-JP' };
    return { encoding: 'windows-1252', warn: true,
             why: 'the bytes are neither UTF-8 nor Shift_JIS nor EUC-JP, and Windows-1252 reads any bytes.' +
                  ' If the characters look wrong, choose the right encoding' };
  }

  // UTF-16 and UTF-32 are known by their byte-order mark (UTF-32's first, as
  // FF FE 00 00 is also UTF-16's mark and a NUL).
  function byteOrderMark(bytes) {
    const [a, b, c, d] = bytes;
    if (a === 0xff && b === 0xfe && c === 0 && d === 0) return 'UTF-32LE';
    if (a === 0 && b === 0 && c === 0xfe && d === 0xff) return 'UTF-32BE';
    if (a === 0xff && b === 0xfe) return 'UTF-16LE';
    if (a === 0xfe && b === 0xff) return 'UTF-16BE';
    return null;
  }

  // The text of UTF-16 or UTF-32 bytes, without their mark; what is not a
  // character becomes U+FFFD, as TextDecoder makes it.
  function decodeWide(bytes, name) {
    if (name.startsWith('UTF-16')) return new TextDecoder(name.toLowerCase()).decode(bytes);
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const little = name === 'UTF-32LE';
    const parts = [];
    let units = [];
    for (let at = 4; at < bytes.length; at += 4) {
      const code = at + 4 <= bytes.length ? view.getUint32(at, little) : 0xfffd;
      units.push(code <= 0x10ffff && (code < 0xd800 || code > 0xdfff) ? code : 0xfffd);
      if (units.length === 8192) {
        parts.push(String.fromCodePoint(...units));
        units = [];
      }
    }
    parts.push(String.fromCodePoint(...units));
    return parts.join('');
  }

  // Why the bytes look binary rather than source text, or null.
  function binaryLook(bytes) {
    const start = bytes.subarray(0, kBinaryLook);
    const nul = start.indexOf(0);
    if (nul >= 0) return 'byte ' + nul + ' is a NUL';
    let control = 0;
    for (const b of start) if ((b < 0x20 && (b < 9 || b > 13)) || b === 0x7f) ++control;
    if (control > kBinaryControlShare * start.length) {
      return Math.round(100 * control / start.length) + ' % of its first bytes are control characters';
    }
    return null;
  }

  // How the source's bytes are read: the bytes to convert, their encoding, and
  // a note on it for the page.
  function readingOf(bytes, source, choice) {
    if (source.text !== undefined) return { bytes, encoding: 'utf-8', note: 'Typed text is UTF-8.' };
    const mark = byteOrderMark(bytes);
    if (mark !== null) {
      return { bytes: new TextEncoder().encode(decodeWide(bytes, mark)), encoding: 'utf-8', wide: mark,
               note: 'Read as ' + mark + ', by its byte-order mark: its text is converted as UTF-8 (-u), and the' +
                     ' fragment is UTF-8.' };
    }
    const binary = binaryLook(bytes);
    if (choice === 'guess') {
      const guess = guessEncoding(bytes);
      return { bytes, encoding: guess.encoding, binary, guessed: true, warn: !!guess.warn,
               note: 'Guessed ' + names[guess.encoding] + ': ' + guess.why + '.' };
    }
    const name = names[choice];
    let note = 'Read as ' + name + ', as you chose.';
    let warn = false;
    if (hasHighBytes(bytes)) {
      const guess = guessEncoding(bytes);
      if (choice !== 'windows-1252' && !decodes(bytes, choice)) {
        note += ' These bytes are not ' + name + ': some characters show as \ufffd.';
        warn = true;
      }
      if (guess.encoding !== choice && guess.encoding !== 'windows-1252') {
        note += ' They read cleanly as ' + names[guess.encoding] + '.';
        warn = true;
      }
    }
    return { bytes, encoding: choice, binary, note, warn };
  }

  // The fragment's text, decoded in slices.
  async function decode(fragment, encoding, job) {
    const decoder = new TextDecoder(encoding);
    const parts = [];
    for (let at = 0; at < fragment.length; at += kSlice) {
      parts.push(decoder.decode(fragment.subarray(at, at + kSlice), { stream: at + kSlice < fragment.length }));
      progress(job, 'Decoding', at, fragment.length);
      await pause(job);
    }
    return parts.join('');
  }

  // The frame's opening and closing text in these options: what the fragment
  // of an empty source and that of "x" have in common before and after.
  function frameOf(options) {
    const plain = Object.assign({}, options, { lineNumbers: false, utf8: true });
    const decoder = new TextDecoder();
    const empty = decoder.decode(colorune.convert(new Uint8Array(0), plain));
    const x = decoder.decode(colorune.convert(new Uint8Array([120]), plain));
    let open = 0;
    while (open < empty.length && empty[open] === x[open]) ++open;
    return { open: empty.slice(0, open), close: empty.slice(open) };
  }

  // The widths of characters in px, from the page's measures: ASCII and
  // other narrow characters take a column, East Asian wide ones (CJK,
  // kana, Hangul, full-width forms, and characters outside the BMP, emoji
  // among them) the wide width, half-width forms the half width; a low
  // surrogate was counted with its high one.
  function widthOf(c, layout) {
    if (c < 0x1100) return layout.column;
    if (c >= 0xdc00 && c <= 0xdfff) return 0;
    if (c >= 0xff61 && c <= 0xffdc) return layout.half;
    if ((c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf && c !== 0x303f) || (c >= 0xac00 && c <= 0xd7a3) ||
        (c >= 0xd800 && c <= 0xdbff) || (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) ||
        (c >= 0xff00 && c <= 0xff60) || (c >= 0xffe0 && c <= 0xffe6)) {
      return layout.wide;
    }
    return layout.column;
  }

  // Where a line of the fragment without pre may wrap, as Chromium's line
  // breaker wraps text whose spaces are all &nbsp;: between two characters
  // where the first one's entry below lists the second. Letters, digits and
  // most signs keep together, so a line wraps mostly after a hyphen (a - b,
  // p->q) and around East Asian characters. Besides ASCII, the entries name
  // a class by one of its characters: 漢 for East Asian wide and half-width
  // characters, é for the other characters from U+0080 on, and the no-break
  // space. A plain space, which only a line number has, keeps to its line.
  const kWrapsBefore = (() => {
    const wide = '\u6f22';
    const other = '\u00e9';
    const nbsp = '\u00a0';
    const letters = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz';
    const digits = '0123456789';
    const opening = '([{<';
    const rules = {
      '!': opening + wide + other, '"': opening, '+': opening, '\\': opening, '/': wide + other,
      '|': opening + nbsp + wide + other, '}': opening + wide + other,
      '-': '"#%&\'(*+-<=>@[\\^_`{|~' + letters + nbsp + wide,
      '?': '#$%&(*+-<=>@[\\^_`{|~' + digits + letters + wide + other,
      [wide]: '#$&(*+<=>@[\\^_`{~' + digits + letters + wide + other,
    };
    for (const c of '#%&)*,.:;=>]~') rules[c] = opening + wide;
    for (const c of '$\'([{ ' + nbsp) rules[c] = '';
    const table = new Uint8Array(kBreakClasses * kBreakClasses);
    for (let first = 0; first < kBreakClasses; ++first) {
      const name = { [kWide]: wide, [kOther]: other, [kNoBreakSpace]: nbsp }[first] || String.fromCharCode(first);
      for (const second of name in rules ? rules[name] : wide) {
        table[first * kBreakClasses + breakClassOf(second.charCodeAt(0))] = 1;
      }
    }
    return table;
  })();
  // The class of a character for kWrapsBefore: ASCII its code, then three
  // more; -1 for a low surrogate, which goes with its high one.
  function breakClassOf(c) {
    if (c < 128) return c;
    if (c === 0xa0) return kNoBreakSpace;
    if (c >= 0xdc00 && c <= 0xdfff) return -1;
    return widthOf(c, kWidthClasses) === kWidthClasses.column ? kOther : kWide;
  }

  // The entities the fragment has, as characters.
  const entities = { nbsp: 0xa0, lt: 60, gt: 62, amp: 38, quot: 34 };

  // Cuts the fragment's body (between the frame's opening and closing text)
  // into pieces of kPieceLines lines (or more: see kMostPieces), each with the
  // elements open where it starts, and gives each its height and its width in
  // px for [layout]: with pre no line wraps; without it a line wraps where
  // kWrapsBefore says, in a box as wide as the preview or as the widest part
  // that cannot wrap. One pass, and without pre a first pass for that part.
  async function cut(html, from, to, layout, job) {
    let lines = 0;
    for (let at = html.indexOf('\n', from); at >= 0 && at < to; at = html.indexOf('\n', at + 1)) ++lines;
    const pieceLines = Math.max(kPieceLines, Math.ceil(lines / kMostPieces));
    const wraps = !layout.pre;
    let boxWidth = layout.available;
    if (wraps) boxWidth = Math.max(boxWidth, await walk(html, from, to, layout, job, Infinity, pieceLines, null));
    const pieces = [];
    await walk(html, from, to, layout, job, boxWidth, pieceLines, pieces);
    return pieces;
  }

  // One pass of cut: with [pieces], fills it; without, gives the widest part
  // that cannot wrap.
  async function walk(html, from, to, layout, job, boxWidth, pieceLines, pieces) {
    const table = kWrapsBefore;
    const classes = kBreakClasses;
    const wraps = !layout.pre;
    const open = [];
    let piece = { start: from, open: '', rows: 0, widest: 0 };
    let lines = 0;
    let rows = 0;         // rows of the piece so far
    let lineWidth = 0;    // without pre: the width of the line's row so far
    let lineRows = 1;
    let part = 0;         // the width of the part since the last wrap opportunity
    let widestPart = 0;
    let previous = -1;    // the break class of the last character
    let seen = false;     // the line has a character
    let nextPause = from + kSlice;
    // Without pre a piece is as wide as its widest part, with pre as its
    // widest line.
    const endPart = () => {
      widestPart = Math.max(widestPart, part);
      piece.widest = Math.max(piece.widest, part);
    };
    const endLine = (last) => {
      if (wraps) {
        if (lineWidth + part > boxWidth && lineWidth > 0) ++lineRows;
        endPart();
        if (!last || seen) rows += lineRows;
      } else {
        if (!last || seen) ++rows;
        piece.widest = Math.max(piece.widest, part);
      }
      lineWidth = 0;
      lineRows = 1;
      part = 0;
      previous = -1;
      seen = false;
    };
    for (let i = from; i < to; ++i) {
      if (i >= nextPause) {
        progress(job, 'Measuring', i - from, to - from);
        await pause(job);
        nextPause = i + kSlice;
      }
      let c = html.charCodeAt(i);
      if (c === 60) {  // <
        const end = html.indexOf('>', i);
        if (end < 0) break;
        if (pieces !== null) {
          if (html.charCodeAt(i + 1) === 47) open.pop();  // </
          else if (!html.startsWith('<br', i)) open.push(html.slice(i, end + 1));
        }
        i = end;
        continue;
      }
      if (c === 10) {
        endLine(false);
        ++lines;
        // The first piece has kPieceLines lines, the others pieceLines.
        if (pieces !== null && lines === (pieces.length === 0 ? kPieceLines : pieceLines)) {
          piece.end = i + 1;
          piece.rows = rows;
          pieces.push(piece);
          piece = { start: i + 1, open: open.join(''), rows: 0, widest: 0 };
          lines = 0;
          rows = 0;
        }
        continue;
      }
      if (c === 38) {  // &
        const end = html.indexOf(';', i);
        const name = end > i ? html.slice(i + 1, end) : '';
        if (name in entities) c = entities[name];
        else if (name.startsWith('#')) c = Number('0' + name.slice(1)) || 0x20;
        if (end > i) i = end;
      }
      const width = widthOf(c, layout);
      seen = true;
      if (wraps) {
        const now = breakClassOf(c);
        if (now >= 0) {
          if (previous >= 0 && table[previous * classes + now] === 1) {
            if (lineWidth + part > boxWidth && lineWidth > 0) {
              ++lineRows;
              lineWidth = part;
            } else {
              lineWidth += part;
            }
            endPart();
            part = 0;
          }
          previous = now;
        }
      }
      part += width;
    }
    endLine(true);
    if (pieces === null) return widestPart;
    piece.end = to;
    piece.rows = rows;
    if (piece.end > piece.start || pieces.length === 0) pieces.push(piece);
    return 0;
  }

  // The pieces' heights and widths in px, as the page needs them.
  function sizesOf(pieces, layout) {
    return {
      heights: Float64Array.from(pieces, (p) => p.rows * layout.lineHeight),
      widths: Float64Array.from(pieces, (p) => p.widest),
    };
  }

  async function convert(request) {
    const { job, source, options, layout } = request;
    latest = job;
    const bytes = await bytesOf(source, job);
    await pause(job);
    const reading = readingOf(bytes, source, request.encoding);
    post({ type: 'reading', job, encoding: reading.encoding, note: reading.note, warn: !!reading.warn,
           wide: reading.wide || null, binary: reading.binary || null, size: bytes.length });
    if (reading.binary && !request.anyway) return post({ type: 'binary', job });
    progress(job, 'Converting', 0, 0);
    await pause(job);
    const all = Object.assign({}, options, { utf8: reading.encoding === 'utf-8' });
    const fragment = colorune.convert(reading.bytes, all);
    await pause(job);
    const html = await decode(fragment, reading.encoding, job);
    const frame = frameOf(all);
    const from = html.startsWith(frame.open) ? frame.open.length : 0;
    const to = html.endsWith(frame.close) ? html.length - frame.close.length : html.length;
    const pieces = await cut(html, from, to, layout, job);
    shown = { job, html, fragment, frame, pieces, reading, options: all };
    const sizes = sizesOf(pieces, layout);
    post({ type: 'converted', job, encoding: reading.encoding, size: fragment.length, characters: html.length,
           text: html.length <= kLargestSentText ? html : null, frame, first: pieceHtml(0),
           heights: sizes.heights, widths: sizes.widths }, [sizes.heights.buffer, sizes.widths.buffer]);
  }

  // A piece of the preview: its lines, with the elements open at its start
  // opened again and those open at its end closed.
  function pieceHtml(index) {
    const piece = shown.pieces[index];
    const next = shown.pieces[index + 1];
    const closing = (next ? next.open : '').match(/<\w+/g) || [];
    return piece.open + shown.html.slice(piece.start, piece.end) +
      closing.reverse().map((tag) => '</' + tag.slice(1) + '>').join('');
  }

  async function blob(request) {
    const { what } = request;
    if (what === 'fragment') return new Blob([shown.fragment], { type: 'text/html' });
    if (what === 'text') return new Blob([shown.html], { type: 'text/plain' });
    // For editors: the fragment with its colours in each tag, in a table of
    // one cell, which an editor pastes as one box, even at the end of a
    // paragraph's text (where it would join the fragment's first line to
    // that paragraph), and without a blank line before it; and the source's
    // text.
    const styled = colorune.convert(shown.reading.bytes, Object.assign({}, shown.options, { style: true }));
    const decoder = new TextDecoder(shown.reading.encoding);
    return {
      html: new Blob(['<table><tbody><tr><td>' + decoder.decode(styled) + '</td></tr></tbody></table>'],
                     { type: 'text/html' }),
      text: new Blob([new TextDecoder(shown.reading.encoding).decode(shown.reading.bytes)], { type: 'text/plain' }),
    };
  }

  self.onmessage = async (event) => {
    const request = event.data;
    try {
      await colorune.ready;
      if (request.type === 'convert') {
        await convert(request);
      } else if (shown === null || request.job !== shown.job) {
        post({ type: 'failed', job: request.job, request: request.request, stale: true,
               message: 'no such conversion' });
      } else if (request.type === 'piece') {
        post({ type: 'piece', job: request.job, index: request.index, html: pieceHtml(request.index) });
      } else if (request.type === 'layout') {
        latest = Math.max(latest, request.job);
        shown.pieces = await cut(shown.html, shown.pieces[0].start, shown.pieces[shown.pieces.length - 1].end,
                                 request.layout, request.job);
        const sizes = sizesOf(shown.pieces, request.layout);
        post({ type: 'layout', job: request.job, heights: sizes.heights, widths: sizes.widths },
             [sizes.heights.buffer, sizes.widths.buffer]);
      } else if (request.type === 'blob') {
        post({ type: 'blob', job: request.job, request: request.request, blob: await blob(request) });
      }
    } catch (error) {
      if (error instanceof Stale) return;
      post({ type: 'failed', job: request.job, request: request.request,
             message: String((error && error.message) || error) });
    }
  };
}
