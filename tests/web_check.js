// Checks the converter page in the browser that renders it, and writes the
// verdict into #verdict: "PASS", or one line for each problem. webCases and
// webFiles (made by tests/web_test.sh) hold sources in base64 with what the
// native program writes for them. The address says which pass this is: none
// for the page at its size, #dark for a reader who prefers dark, #narrow for a
// phone's width.
(function () {
  'use strict';
  const $ = (id) => document.getElementById(id);
  const verdict = $('verdict');
  const problems = [];
  const bytesOf = (base64) => Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  const sameBytes = (a, b) => a.length === b.length && a.every((x, i) => x === b[i]);
  const textOfHtml = (html) => new DOMParser().parseFromString(html, 'text/html').body.textContent;
  const status = $('status');
  const preview = $('preview');  // the scrolling box; what it shows is in its shadow root
  const view = () => preview.shadowRoot.getElementById('shown');
  const encodingNames = { 'shift_jis': 'Shift_JIS', 'utf-8': 'UTF-8', 'euc-jp': 'EUC-JP', 'windows-1252': 'Windows-1252' };
  const pass = location.hash.slice(1);
  // Checks that run after the page reloads (the settings) carry what they
  // found over in the session's storage.
  const kCarried = 'colorune-web-check';

  // Waits until [condition] holds, looked at on every change of the page and
  // every tenth of a second (the browser runs with a real clock). A condition
  // that never comes leaves the verdict unwritten, which fails the test too;
  // window.coloruneWaitingFor says which it was.
  let waitingFor = null;
  Object.defineProperty(window, 'coloruneWaitingFor', {
    get: () => waitingFor && waitingFor + ' (the status says: ' + status.textContent + ')',
  });
  function until(condition) {
    if (condition()) return Promise.resolve(true);
    waitingFor = condition.toString();
    return new Promise((resolve) => {
      const check = () => {
        if (!condition()) return;
        observer.disconnect();
        clearInterval(timer);
        waitingFor = null;
        resolve(true);
      };
      const observer = new MutationObserver(check);
      observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
      const timer = setInterval(check, 100);
    });
  }
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  // The page's Worker, watched (this script runs before the page's deferred
  // ones): the conversions the page asks for, and the newest one answered
  // (a stale one is never answered), counted once the page has taken the
  // answer.
  let asked = 0;
  let lastAsked = 0;
  let lastAnswered = 0;
  const answered = [];
  let lastConverted = null;  // the sizes the Worker gave the preview's pieces
  const PageWorker = window.Worker;
  window.Worker = class extends PageWorker {
    constructor(...args) {
      super(...args);
      this.addEventListener('message', (event) => {
        const { type, job } = event.data;
        if (type === 'converted') lastConverted = event.data;
        if (type === 'converted' || type === 'binary' || (type === 'failed' && event.data.request === undefined && !event.data.stale)) {
          answered.push(job);
          setTimeout(() => { lastAnswered = job; }, 0);
        }
      });
    }
    postMessage(message, ...rest) {
      if (message && message.type === 'convert') {
        ++asked;
        lastAsked = message.job;
      }
      return super.postMessage(message, ...rest);
    }
  };
  // ... and the preview has its pieces in place (the first at once, the others
  // in the next task).
  const settled = () => until(() => lastAnswered === lastAsked && view().querySelector('.room') === null);

  // The Blobs the page downloads, by file name.
  const downloads = new Map();
  const createObjectURL = URL.createObjectURL;
  URL.createObjectURL = (blob) => {
    const url = createObjectURL(blob);
    downloads.set(url, blob);
    return url;
  };
  HTMLAnchorElement.prototype.click = function () {
    if (downloads.has(this.href)) downloads.set(this.download, downloads.get(this.href));
  };
  // A downloaded page: its head (up to <body ...>) and tail as text, and the
  // [length] bytes between.
  function splitPage(page, length) {
    const ascii = new TextDecoder('ascii');
    const head = /^[^]*?<body[^>]*>\n/.exec(ascii.decode(page.subarray(0, 65536)));
    const start = head ? head[0].length : page.length;
    return [ascii.decode(page.subarray(0, start)), page.subarray(start, start + length), ascii.decode(page.subarray(start + length))];
  }
  async function download(button, name) {
    downloads.delete(name);
    $(button).click();
    await until(() => downloads.has(name));
    return new Uint8Array(await downloads.get(name).arrayBuffer());
  }

  // The longest task of the page's thread from now until [done] is called, by
  // the browser's own count of tasks over 50 ms.
  function watchTasks() {
    let longest = 0;
    const observer = new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) longest = Math.max(longest, entry.duration);
    });
    observer.observe({ type: 'longtask' });
    return () => {
      for (const entry of observer.takeRecords()) longest = Math.max(longest, entry.duration);
      observer.disconnect();
      return longest;
    };
  }

  // The script's own conversion equals the program's, byte for byte.
  function checkConversions() {
    for (const c of webCases) {
      const got = colorune.convert(bytesOf(c.input), c.options);
      if (!sameBytes(got, bytesOf(c.expected))) problems.push(c.name + ' ' + JSON.stringify(c.options) + ': bytes differ');
    }
    for (const width of [0, 100, 2.5, '8']) {
      try {
        colorune.convert(new Uint8Array([9]), { tabWidth: width });
        problems.push('tabWidth ' + JSON.stringify(width) + ' was accepted');
      } catch (error) {
        if (!(error instanceof RangeError) || !/1 to 99/.test(error.message)) problems.push('tabWidth ' + width + ': ' + error);
      }
    }
  }

  function setOptions(o) {
    for (const box of document.querySelectorAll('input[data-option]')) box.checked = !!o[box.dataset.option];
    $('tab-width').value = String(o.tabWidth || 4);
    $('markup').value = o.markup || 'colorune';
  }
  // A control changed as the user changes it, and the conversion it starts.
  async function change(control, value) {
    if (control.type === 'checkbox') control.checked = value; else control.value = value;
    control.dispatchEvent(new Event(control.type === 'text' ? 'input' : 'change'));
    await settled();
  }

  async function giveFiles(files) {
    const input = $('file');
    const transfer = new DataTransfer();
    for (const [name, bytes] of files) transfer.items.add(new File([bytes], name));
    input.files = transfer.files;
    status.textContent = '';  // so that an earlier conversion of the same name does not count
    input.dispatchEvent(new Event('change'));
    await settled();
    return status.textContent.startsWith('Converted ' + files[0][0]);
  }
  const giveFile = (name, bytes) => giveFiles([[name, bytes]]);

  async function type(text) {
    const paste = $('paste');
    paste.value = text;
    status.textContent = '';
    paste.dispatchEvent(new Event('input'));
    return until(() => status.textContent.startsWith('Converted the typed text'));
  }

  // A file given to the page's file input, with the options at their defaults.
  async function checkFile(file) {
    setOptions({});
    if (!(await giveFile(file.name, bytesOf(file.input)))) {
      problems.push(file.name + ': not converted (' + status.textContent + ')');
      return;
    }
    const expected = new TextDecoder(file.encoding).decode(bytesOf(file.expected));
    if (!status.textContent.includes('read as ' + encodingNames[file.encoding])) problems.push(file.name + ': encoding not guessed right');
    if ($('fragment').value !== expected) problems.push(file.name + ': the copy text is not the decoded fragment');
    if (view().textContent !== textOfHtml(expected)) problems.push(file.name + ': the preview does not show the source text');
    for (const selector of ['pre > code', 'strong.keyword', 'em.comment', 'em.string', 'span.preprocessor']) {
      if (view().querySelector(selector) === null) problems.push(file.name + ': no ' + selector + ' in the preview');
    }
    const keyword = view().querySelector('strong.keyword');
    if (keyword && getComputedStyle(keyword).color === getComputedStyle(view().querySelector('code')).color) {
      problems.push(file.name + ': keywords are not coloured by the style sheet');
    }
    // Downloaded: the program's bytes; as a page: the same bytes in a whole
    // document that names their charset and holds the sheet.
    if (!sameBytes(await download('download', file.name + '.html'), bytesOf(file.expected))) {
      problems.push(file.name + ': the download is not the program\'s bytes');
    }
    const page = await download('download-page', file.name + '.page.html');
    const [head, body, tail] = splitPage(page, bytesOf(file.expected).length);
    if (!head.startsWith('<!DOCTYPE html>') || !head.includes('<meta charset="' + { 'shift_jis': 'Shift_JIS', 'utf-8': 'utf-8' }[file.encoding] + '">') ||
        !head.includes('.lineno') || !sameBytes(body, bytesOf(file.expected)) || !/^\s*<\/body>\s*<\/html>\s*$/.test(tail)) {
      problems.push(file.name + ': the page download is not a document with the charset, the sheet and the fragment\'s bytes');
    }
  }

  // Typed text, then a Shift_JIS file: the file is read and shown as Shift_JIS,
  // not as the UTF-8 of the typed text; typing again shows the typed text.
  async function checkSourcesKeepTheirEncoding(sjis) {
    setOptions({});
    await type('int typed;');
    if (!(await giveFile(sjis.name, bytesOf(sjis.input)))) return problems.push('typed then file: not converted');
    if (view().textContent.includes('\ufffd') || $('fragment').value.includes('\ufffd')) {
      problems.push('typed then file: replacement characters in the Shift_JIS file');
    }
    if (!status.textContent.includes('read as Shift_JIS')) problems.push('typed then file: ' + status.textContent);
    if (!$('showing').textContent.includes(sjis.name)) problems.push('typed then file: the page does not say what it shows');
    await type('int again;');
    if (!$('showing').textContent.includes('typed')) problems.push('typed after a file: the page does not say so');
  }

  // The same file chosen again, after it changed, is read again: the file
  // input is cleared after each choice, so that choosing the same file again
  // is a change.
  async function checkSameFileAgain() {
    setOptions({});
    await giveFile('again.c', new TextEncoder().encode('int first;\n'));
    if ($('file').value !== '') problems.push('a file chosen: the file input still holds it, so the same file chosen again is ignored');
    await giveFile('again.c', new TextEncoder().encode('int second;\n'));
    if (!view().textContent.includes('second')) problems.push('the same file chosen again: the old content shows');
  }

  // Every file of a choice is listed, the first shown, and the list shows any
  // other.
  async function checkManyFiles() {
    setOptions({});
    const files = ['one', 'two', 'three'].map((name) => [name + '.c', new TextEncoder().encode('int ' + name + ';\n')]);
    await giveFiles(files);
    const list = $('files');
    if ($('file-row').hidden || list.options.length !== 3) return problems.push('three files chosen: no list of the three');
    await change(list, '2');
    if (!status.textContent.startsWith('Converted three.c') || !view().textContent.includes('three')) {
      problems.push('three files chosen: the third, picked in the list, is not shown');
    }
  }

  // UTF-16 and UTF-32 with a byte-order mark: read by the mark, converted as
  // their text in UTF-8 (-u), copied and downloaded as UTF-8; a binary file is
  // named as one and shown only when asked.
  async function checkReadings() {
    setOptions({});
    const text = 'int x; // \u65e5\u672c\u{1f600}\n';
    const expected = colorune.convert(new TextEncoder().encode(text), { utf8: true });
    const utf16be = new Uint8Array(2 + 2 * text.length);
    utf16be.set([0xfe, 0xff]);
    for (let i = 0; i < text.length; ++i) utf16be.set([text.charCodeAt(i) >> 8, text.charCodeAt(i) & 0xff], 2 + 2 * i);
    const points = [0xfeff, ...Array.from(text, (c) => c.codePointAt(0))];
    const utf32le = new Uint8Array(new Uint32Array(points).buffer);
    for (const [name, bytes, mark] of [['wide16.c', utf16be, 'UTF-16BE'], ['wide32.c', utf32le, 'UTF-32LE']]) {
      await giveFile(name, bytes);
      if (!status.textContent.includes(mark)) problems.push(name + ': not read as ' + mark + ': ' + status.textContent);
      if ($('fragment').value !== new TextDecoder().decode(expected)) problems.push(name + ': the fragment is not that of its text');
      if (!sameBytes(await download('download', name + '.html'), expected)) problems.push(name + ': the download is not UTF-8');
      const page = new TextDecoder().decode(await download('download-page', name + '.page.html'));
      if (!page.includes('<meta charset="utf-8">')) problems.push(name + ': the page download does not say charset=utf-8');
    }
    const elf = new Uint8Array(4000);
    elf.set([0x7f, 0x45, 0x4c, 0x46, 2, 1, 1, 0]);
    await giveFile('ls', elf);
    if ($('binary').hidden || !$('binary-note').textContent.includes('binary') || view().textContent !== '') {
      problems.push('a binary file: not named as one before it is shown (' + status.textContent + ')');
    }
    $('convert-anyway').click();
    await settled();
    if (!status.textContent.startsWith('Converted ls')) problems.push('a binary file: "Convert it anyway" does not convert it');
  }

  // A file of a few megabytes: the page shows its beginning at once, every
  // piece in place with its height from the start (the scroll height does not
  // change as they fill, and the end of the preview is the end of the file),
  // holds only the pieces near the view, keeps the fragment out of the text
  // box, and copies and downloads all of it.
  async function checkLargeFile(sjis) {
    setOptions({ lineNumbers: true });
    const one = bytesOf(sjis.input);
    const large = new Uint8Array(2000000);
    for (let at = 0; at < large.length; at += one.length) large.set(one.subarray(0, Math.min(one.length, large.length - at)), at);
    await giveFile('large.c', large);
    const height = preview.scrollHeight;
    const lines = colorune.convert(large, { lineNumbers: true }).filter((b) => b === 10).length;
    const pieces = view().querySelectorAll('.piece');
    if (pieces.length * 300 < lines) problems.push('large file: ' + pieces.length + ' pieces in place for ' + lines + ' lines');
    if ($('fragment').value !== '' || $('fragment-note').hidden) problems.push('large file: the fragment is in the text box');
    // End, before the pieces between are filled: the last line comes into view.
    preview.scrollTop = preview.scrollHeight;
    const numbers = () => pieces[pieces.length - 1].querySelectorAll('.lineno');
    await until(() => numbers().length > 0);
    await sleep(300);
    const last = numbers()[numbers().length - 1];
    const box = preview.getBoundingClientRect();
    const end = last.getBoundingClientRect();
    const filled = view().querySelectorAll('.piece:not(.pending)').length;
    if (filled > 12) problems.push('large file: ' + filled + ' of ' + pieces.length + ' pieces filled, not those near the view');
    // The fragment's own last element of that kind, read by the browser.
    const fragment = new TextDecoder('shift_jis').decode(colorune.convert(large, { lineNumbers: true }));
    const parsed = new DOMParser().parseFromString(fragment, 'text/html').getElementsByClassName(last.className);
    const lastNumber = parsed[parsed.length - 1].textContent;
    if (last.textContent !== lastNumber) problems.push('large file: the last line number is ' + last.textContent + ', not ' + lastNumber);
    if (end.top < box.top || end.bottom > box.bottom + 1) {
      problems.push('large file: End does not show the last line (' + end.top + ' to ' + end.bottom + ' in ' + box.top + ' to ' + box.bottom + ')');
    }
    if (Math.abs(preview.scrollHeight - height) > 2) problems.push('large file: the scroll height went from ' + height + ' to ' + preview.scrollHeight);
    if (!sameBytes(await download('download', 'large.c.html'), colorune.convert(large, { lineNumbers: true }))) {
      problems.push('large file: the download is not all of the fragment');
    }
    preview.scrollTop = 0;
  }

  // A file of 20 MB converts in the Worker: while it does, the page's thread
  // has no long task, an option's click is handled at once, the status says
  // that it converts and shows its progress; a newer source makes it stale,
  // and it never shows. The bounds are far above what the page takes (tasks
  // of at most a few tens of ms, a click of a few ms) and far below what a
  // conversion on the page's own thread takes.
  async function checkNeverFrozen(sjis) {
    setOptions({ lineNumbers: true });
    const one = bytesOf(sjis.input);
    const large = new Uint8Array(20000000);
    for (let at = 0; at < large.length; at += one.length) large.set(one.subarray(0, Math.min(one.length, large.length - at)), at);
    const input = $('file');
    const transfer = new DataTransfer();
    transfer.items.add(new File([large], 'huge.c'));
    input.files = transfer.files;
    await sleep(50);  // the check's own making of the file is a task of its own
    const tasks = watchTasks();
    let progressShown = false;
    const watching = setInterval(() => { progressShown = progressShown || (!$('progress').hidden && status.textContent.startsWith('Converting huge.c')); }, 20);
    input.dispatchEvent(new Event('change'));
    const bigJob = lastAsked;
    await sleep(100);
    const started = performance.now();
    $('line-numbers').click();
    const click = performance.now() - started;
    const newer = lastAsked;
    await until(() => progressShown);
    await settled();
    clearInterval(watching);
    const longest = tasks();
    if (longest > 400) problems.push('20 MB file: the page\'s thread held for ' + longest.toFixed(0) + ' ms');
    if (click > 100) problems.push('20 MB file: a click on an option took ' + click.toFixed(0) + ' ms');
    if (answered.includes(bigJob) || !answered.includes(newer)) problems.push('20 MB file: the stale conversion was not cancelled');
    if (!status.textContent.startsWith('Converted huge.c')) problems.push('20 MB file: ' + status.textContent);
  }

  // An error leaves nothing stale: no preview, no fragment, no copying.
  async function checkErrorClearsTheOutput() {
    setOptions({});
    await type('int x;');
    await change($('tab-width'), '0');
    if (view().textContent !== '' || $('fragment').value !== '') problems.push('tab width 0: old output stays');
    if (!$('copy').disabled || !$('copy-rich').disabled || !$('download').disabled) problems.push('tab width 0: copy stays on');
    if (!status.textContent.startsWith('Not converted')) problems.push('tab width 0: the status says ' + status.textContent);
  }

  // The left of the first character after each line number.
  function codeLefts() {
    return [...view().querySelectorAll('.lineno')].map((number) => {
      let next = number.nextSibling;
      while (next && next.nodeType !== Node.TEXT_NODE) next = next.firstChild || next.nextSibling;
      if (!next) return null;
      const range = document.createRange();
      range.setStart(next, 0);
      range.setEnd(next, 1);
      return range.getBoundingClientRect();
    });
  }

  // -l: the code of lines 9 and 10 starts in the same column, in both modes.
  async function checkNumbersLineUp() {
    for (const noPre of [false, true]) {
      setOptions({ lineNumbers: true, noPre });
      await type(Array.from({ length: 12 }, (_, i) => 'x' + i + ';').join('\n') + '\n' + (noPre ? ' ' : ''));
      const lefts = codeLefts();
      if (Math.abs(lefts[8].left - lefts[9].left) > 1) problems.push('-l' + (noPre ? ' -p' : '') + ': lines 9 and 10 start apart');
    }
  }

  // -l -p in a narrow block: a long line's number stays on its line.
  async function checkNumbersStayWithTheirLines() {
    setOptions({ lineNumbers: true, noPre: true });
    preview.style.width = '390px';
    await type('short;\nint ' + Array.from({ length: 12 }, (_, i) => 'averyveryverylongname' + i).join(' ') + ';\nx;\n');
    for (const number of view().querySelectorAll('.lineno')) {
      let next = number.nextSibling;
      while (next && next.nodeType !== Node.TEXT_NODE) next = next.firstChild || next.nextSibling;
      if (!next) continue;
      const range = document.createRange();
      range.setStart(next, 0);
      range.setEnd(next, 1);
      if (Math.abs(range.getBoundingClientRect().top - number.getBoundingClientRect().top) > 1) {
        problems.push('-l -p at 390 px: line number ' + number.textContent.trim() + ' stands apart from its line');
      }
    }
    preview.style.width = '';
  }

  // The preview is one tab stop once it shows something, and none before;
  // the fragment's text box has a name; the status names no timing, which a
  // screen reader would read out at every option.
  async function checkAccessibility() {
    for (const inner of view().querySelectorAll('pre, code')) {
      const overflow = getComputedStyle(inner).overflowX;
      if (overflow === 'auto' || overflow === 'scroll') problems.push('a second scrolling box in the preview: ' + inner.nodeName);
    }
    if ($('fragment').labels.length === 0) problems.push('the fragment text box has no label');
    await change($('line-numbers'), !$('line-numbers').checked);
    if (/\bms\b/.test(status.textContent)) problems.push('the status, read out, says: ' + status.textContent);
  }

  // Copy for editors: the fragment with inline styles as rich text, the source
  // as plain text; and those styles give, in a page with no style sheet, the
  // colours the sheet gives the plain fragment (its light scheme).
  async function checkCopyForEditors(sjis) {
    setOptions({ lineNumbers: true });
    if (!(await giveFile(sjis.name, bytesOf(sjis.input)))) return problems.push('copy for editors: not converted');
    let written = null;
    navigator.clipboard.write = (items) => { written = items; return Promise.resolve(); };
    $('copy-rich').click();
    await until(() => status.textContent.startsWith('The code is on the clipboard'));
    if (written === null) return problems.push('copy for editors: nothing written to the clipboard');
    const html = await (await written[0].getType('text/html')).text();
    const text = await (await written[0].getType('text/plain')).text();
    const styled = new TextDecoder('shift_jis').decode(colorune.convert(bytesOf(sjis.input), { lineNumbers: true, style: true }));
    if (!html.includes(styled) || html.startsWith('<br')) problems.push('copy for editors: the rich text is not the -s fragment, or starts with a blank line');
    if (text !== new TextDecoder('shift_jis').decode(bytesOf(sjis.input))) problems.push('copy for editors: the plain text is not the source');

    const frame = document.createElement('iframe');
    const loaded = new Promise((resolve) => frame.addEventListener('load', resolve, { once: true }));
    frame.srcdoc = '<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>' + styled + '</body></html>';
    document.body.appendChild(frame);
    await loaded;
    for (const name of ['keyword', 'comment', 'string', 'preprocessor', 'lineno']) {
      const sheet = view().querySelector('.' + name);
      const inline = frame.contentDocument.querySelector('.' + name);
      if (!sheet || !inline) {
        problems.push('-s colours: no .' + name);
        continue;
      }
      const a = getComputedStyle(sheet);
      const b = frame.contentWindow.getComputedStyle(inline);
      for (const property of ['color', 'fontWeight', 'fontStyle']) {
        if (a[property] !== b[property]) problems.push('-s: .' + name + ' ' + property + ' ' + b[property] + ', the sheet ' + a[property]);
      }
    }
    frame.remove();

    // The copy buttons: the fragment's text, the one on the preview too.
    for (const button of ['copy', 'copy-corner']) {
      written = null;
      status.textContent = '';
      $(button).click();
      await until(() => status.textContent.startsWith('The fragment is on the clipboard'));
      const copied = await (await written[0].getType('text/plain')).text();
      if (copied !== $('fragment').value) problems.push(button + ': the clipboard does not get the fragment');
    }
  }

  // The contrast of two colours, "rgb(...)" as computed.
  function contrast(a, b) {
    const luminance = (color) => {
      const [r, g, bl] = color.match(/[\d.]+/g).slice(0, 3).map((c) => {
        const v = Number(c) / 255;
        return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
    };
    const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
    return (x + 0.05) / (y + 0.05);
  }
  // The background an element stands on: its own or its nearest ancestor's.
  function backgroundOf(element) {
    for (let e = element; e; e = e.parentElement || (e.getRootNode().host || null)) {
      const color = e.ownerDocument.defaultView.getComputedStyle(e).backgroundColor;
      if (color !== 'rgba(0, 0, 0, 0)' && color !== 'transparent') return color;
    }
    return 'rgb(255, 255, 255)';
  }

  // The preview shows a fragment as it looks where it is used: the plain one on
  // a page that links colorune.css alone and supports a dark scheme (in
  // another markup, with the page's colours for its classes too, and the theme
  // a site would bring named), the -s one on a page with no style sheet; and
  // every part is legible on what it stands on (also for a reader who prefers
  // dark, when the check runs so, where the page around the code box is dark
  // too, or says why not).
  async function checkPreviewIsolated(sjis) {
    const properties = ['color', 'backgroundColor', 'fontFamily', 'fontSize', 'fontWeight', 'fontStyle', 'borderTopColor', 'paddingLeft'];
    const selectorsOf = {
      colorune: ['pre', 'code', '.keyword', '.comment', '.string', '.preprocessor', '.lineno'],
      hljs: ['pre', 'code', '.hljs-keyword', '.hljs-comment', '.hljs-string', '.hljs-meta', '.hljs-ln', '.hljs-number'],
      pygments: ['.highlight', '.k', '.c', '.s', '.cp', '.linenos', '.m'],
    };
    for (const o of [{}, { lineNumbers: true }, { noPre: true, lineNumbers: true }, { style: true, lineNumbers: true },
                     { style: true, noPre: true }, { markup: 'hljs', lineNumbers: true, fine: true },
                     { markup: 'pygments', noPre: true, lineNumbers: true, fine: true }, { lineNumbers: true }]) {
      const selectors = selectorsOf[o.markup || 'colorune'];
      setOptions(o);
      const what = JSON.stringify(o);
      if (!(await giveFile(sjis.name, bytesOf(sjis.input)))) return problems.push(what + ': not converted');
      const shown = new Map(selectors.map((selector) => {
        const element = view().querySelector(selector);
        const style = element && getComputedStyle(element);
        return [selector, element && { element, style: Object.fromEntries(properties.map((p) => [p, style[p]])) }];
      }));
      const frame = document.createElement('iframe');
      const loaded = new Promise((resolve) => frame.addEventListener('load', resolve, { once: true }));
      frame.srcdoc = '<!DOCTYPE html><html><head><meta charset="utf-8">' +
        (o.style ? '' : '<meta name="color-scheme" content="light dark"><link rel="stylesheet" href="colorune.css">') +
        (o.markup && !o.style ? '<style>' + coloruneSheets.markups + '</style>' : '') +
        '</head><body>' + $('fragment').value + '</body></html>';
      document.body.appendChild(frame);
      await loaded;
      for (const selector of selectors) {
        const here = shown.get(selector) && shown.get(selector).element;
        const there = frame.contentDocument.querySelector(selector);
        if (!here !== !there) problems.push(what + ': ' + selector + ' only on one side');
        if (!here || !there) continue;
        const a = shown.get(selector).style;
        const b = frame.contentWindow.getComputedStyle(there);
        for (const property of properties) {
          if (a[property] !== b[property]) problems.push(what + ': ' + selector + ' ' + property + ' ' + a[property] + ' in the preview, ' + b[property] + ' in a page');
        }
        if (selector !== 'pre' && contrast(a.color, backgroundOf(here)) < 4.5) {
          problems.push(what + ': ' + selector + ' ' + a.color + ' on ' + backgroundOf(here) + ' is ' + contrast(a.color, backgroundOf(here)).toFixed(2) + ':1');
        }
      }
      // For a reader who prefers dark, no white frame around a dark code box:
      // the page around it is as dark, or (-s) the note says it stays light.
      const code = view().querySelector('code') || view().querySelector('.highlight > pre') || view().querySelector('.highlight');
      if (o.markup && !$('preview-note').textContent.includes({ hljs: 'highlight.js', pygments: 'Pygments' }[o.markup])) {
        problems.push(what + ': the note does not say which theme a site brings: ' + $('preview-note').textContent);
      }
      if (pass === 'dark' && !o.style && contrast(backgroundOf(view()), backgroundOf(code)) > 1.5) {
        problems.push(what + ': the frame ' + backgroundOf(view()) + ' around the code box ' + backgroundOf(code));
      }
      if (pass === 'dark' && o.style && !$('preview-note').textContent.includes('light')) {
        problems.push(what + ': the light -s preview is not said to be light');
      }
      frame.remove();
    }
    // Back from -s the sheet applies at once: the first piece is measured with it.
    await change($('style'), true);
    await change($('style'), false);
    if (getComputedStyle(view().querySelector('.keyword')).color === getComputedStyle(view().querySelector('code')).color) {
      problems.push('back from -s: the sheet does not apply');
    }
  }

  // The preview in pieces of 300 lines keeps every line (an empty one at the
  // end of a piece too), and the heights given ahead are those laid out: with
  // pre, and without it, where lines wrap after hyphens and around wide
  // characters, and long runs of &nbsp; do not wrap.
  async function checkPiecesInPlace() {
    const lines = Array.from({ length: 1500 }, (_, i) => (i % 3 === 2 ? '' : i % 10 === 0 ? 'int ' + 'long_name_'.repeat(10) + ';'
      : i % 10 === 1 ? 'x = a - b - c->d - e->f - g - h - i - j - k - l - m - n - o - p - q - r - s - t - u - v - w - y - z - aa - bb;'
      : i % 10 === 4 ? '// \u65e5\u672c\u8a9e\u306e\u30b3\u30e1\u30f3\u30c8'.repeat(8) : 'x;'));
    for (const noPre of [false, true]) {
      setOptions({ noPre });
      await type(lines.join('\n') + '\n');
      const height = preview.scrollHeight;
      if (!noPre && view().textContent.length > 0) {
        await until(() => view().querySelector('.pending') === null);
        if (view().textContent !== textOfHtml($('fragment').value)) problems.push('pieces: the preview lost lines');
      }
      const pieces = [...view().querySelectorAll('.piece')];
      for (const [i, piece] of pieces.entries()) {
        const given = i === 0 ? piece.getBoundingClientRect().height : lastConverted.heights[i];
        piece.scrollIntoView();
        await until(() => !piece.classList.contains('pending'));
        piece.style.contentVisibility = 'visible';
        const laid = piece.getBoundingClientRect().height;
        if (Math.abs(laid - given) > 0.005 * laid + 2) {
          problems.push('pieces' + (noPre ? ' -p' : '') + ': ' + given.toFixed(1) + ' px given ahead, ' + laid.toFixed(1) + ' laid out');
        }
      }
      if (Math.abs(preview.scrollHeight - height) > 0.005 * height + 2) {
        problems.push('pieces' + (noPre ? ' -p' : '') + ': ' + height + ' px scroll height given ahead, ' + preview.scrollHeight + ' laid out');
      }
      preview.scrollTop = 0;
    }
  }

  // A file's encoding: guessed by the rule (UTF-8, then Shift_JIS or EUC-JP,
  // Shift_JIS when both read cleanly, then Windows-1252 with a warning), and a
  // choice that holds for the files that follow until it is changed again.
  async function checkEncodingChoice(sjis) {
    setOptions({});
    const note = $('encoding-note');
    const clean = (bytes, name) => { try { new TextDecoder(name, { fatal: true }).decode(bytes); return true; } catch (e) { return false; } };
    // 日本語のコメント in EUC-JP, in a comment.
    const euc = Uint8Array.from([0x2f, 0x2a, 0xc6, 0xfc, 0xcb, 0xdc, 0xb8, 0xec, 0xa4, 0xce, 0xa5, 0xb3, 0xa5, 0xe1, 0xa5, 0xf3,
                                 0xa5, 0xc8, 0x2a, 0x2f, 0x0a, 0x69, 0x6e, 0x74, 0x20, 0x78, 0x3b, 0x0a]);
    // Western text that decodes without error as Shift_JIS, into the user-defined area and half-width katakana.
    const latin = Uint8Array.from('/* Gr\u00f6\u00dfe, \u00c0 la carte */ int x;\n', (c) => c.charCodeAt(0));
    const guessed = clean(euc, 'shift_jis') ? 'Shift_JIS' : 'EUC-JP';
    for (const [name, bytes, expected, warns] of [['euc.c', euc, guessed, guessed === 'Shift_JIS'],
                                                  ['latin.c', latin, 'Windows-1252', true]]) {
      await giveFile(name, bytes);
      if (!status.textContent.includes('read as ' + expected)) problems.push(name + ': guessed as ' + status.textContent);
      if (!note.textContent.includes(expected) || note.classList.contains('warning') !== warns) {
        problems.push(name + ': the note says "' + note.textContent + '"');
      }
    }
    await change($('encoding'), 'euc-jp');
    if (!status.textContent.includes('EUC-JP')) problems.push('EUC-JP chosen for latin.c: ' + status.textContent);
    await giveFile('euc.c', euc);
    if (!status.textContent.includes('read as EUC-JP') || view().textContent.includes('\ufffd')) problems.push('EUC-JP chosen: ' + status.textContent);
    await giveFile(sjis.name, bytesOf(sjis.input));
    if (!status.textContent.includes('read as EUC-JP')) problems.push('EUC-JP chosen, then a file: ' + status.textContent);
    if (!note.classList.contains('warning')) problems.push('Shift_JIS read as EUC-JP: no warning');
    await change($('encoding'), 'windows-1252');
    if (!note.classList.contains('warning') || !note.textContent.includes('Shift_JIS')) {
      problems.push('Shift_JIS read as Windows-1252: the note says "' + note.textContent + '"');
    }
    await change($('encoding'), 'guess');
    await giveFile(sjis.name, bytesOf(sjis.input));
    if (!status.textContent.includes('read as Shift_JIS')) problems.push('back to guessing: ' + status.textContent);
  }

  // Typing into a large text starts no conversion until the typing pauses;
  // then one, and the preview shows what was typed; no key waits for it.
  async function checkTypingLargeText(sjis) {
    setOptions({});
    const text = new TextDecoder('shift_jis').decode(bytesOf(sjis.input));
    await type(text.repeat(Math.ceil(1800000 / text.length)));
    const before = asked;
    const paste = $('paste');
    for (let key = 0; key < 20; ++key) {
      paste.value += key % 2 ? 'y' : 'x';
      paste.dispatchEvent(new InputEvent('input', { inputType: 'insertText', data: 'x' }));
      await Promise.resolve();
    }
    await sleep(0);
    if (asked !== before) problems.push('typing 20 keys: ' + (asked - before) + ' conversions while typing');
    const size = new TextEncoder().encode(paste.value).length.toLocaleString('en');
    await until(() => status.textContent.startsWith('Converted the typed text: ' + size + ' bytes'));
    // A key after the pause: the text box's own work aside (a task of its
    // own), the page's thread never waits for the conversion.
    paste.value += 'z';
    await sleep(50);
    const tasks = watchTasks();
    paste.dispatchEvent(new InputEvent('input', { inputType: 'insertText', data: 'z' }));
    await sleep(kPauseAndMore);
    await settled();
    const longest = tasks();
    if (asked !== before + 2) problems.push('typing 20 keys, then one: ' + (asked - before) + ' conversions after the pauses');
    if (longest > 400) problems.push('typing in 1.8 MB: the page\'s thread held for ' + longest.toFixed(0) + ' ms');
    preview.scrollTop = preview.scrollHeight;
    await until(() => view().textContent.endsWith('xyxyxyxyxyxyxyxyxyxyz'));
    preview.scrollTop = 0;
  }
  const kPauseAndMore = 500;

  // Copy for editors pasted into a rich-text editor: the code stays one box,
  // in an empty paragraph and at the end of a paragraph with text.
  async function checkRichPaste(sjis) {
    setOptions({ lineNumbers: true });
    await giveFile(sjis.name, bytesOf(sjis.input));
    let written = null;
    navigator.clipboard.write = (items) => { written = items; return Promise.resolve(); };
    $('copy-rich').click();
    await until(() => written !== null);
    const html = await (await written[0].getType('text/html')).text();
    const editor = document.createElement('div');
    editor.contentEditable = 'true';
    document.body.appendChild(editor);
    const code = textOfHtml(html);
    for (const start of ['<p>Text</p>', '<p><br></p>']) {
      editor.innerHTML = start;
      editor.focus();
      const range = document.createRange();
      range.selectNodeContents(editor.querySelector('p'));
      range.collapse(false);
      getSelection().removeAllRanges();
      getSelection().addRange(range);
      document.execCommand('insertHTML', false, html);
      const boxes = editor.querySelectorAll('pre');
      if (boxes.length !== 1 || boxes[0].textContent !== code) problems.push('pasted into ' + start + ': ' + boxes.length + ' boxes, not the whole code in one');
      const paragraph = editor.querySelector('p');
      if ((paragraph ? paragraph.textContent : '') !== (start === '<p>Text</p>' ? 'Text' : '')) problems.push('pasted into ' + start + ': the paragraph took code');
      if (editor.querySelector('br:not(pre br)') && start === '<p>Text</p>') problems.push('pasted into ' + start + ': a blank line above the code');
    }
    editor.remove();
  }

  // The tab width as -t reads it, and a file dropped anywhere on the page.
  async function checkTabWidthAndDrop() {
    setOptions({});
    await type('\tx;\n');
    for (const [text, width] of [['1e1', 1], ['+8', 8], [' 12abc', 12], ['4294967297', 1], ['-4294967295', 1], ['x', null], ['0', null]]) {
      await change($('tab-width'), text);
      if (width === null) {
        if (!status.textContent.startsWith('Not converted')) problems.push('tab width "' + text + '" was taken');
        continue;
      }
      const expected = new TextDecoder().decode(colorune.convert(new TextEncoder().encode('\tx;\n'), { tabWidth: width, utf8: true, modern: true }));
      if ($('fragment').value !== expected) problems.push('tab width "' + text + '" is not ' + width);
      if (!$('tab-width-note').textContent.includes(String(width))) problems.push('tab width "' + text + '": the note says ' + $('tab-width-note').textContent);
    }
    setOptions({});
    const transfer = new DataTransfer();
    transfer.items.add(new File([new TextEncoder().encode('int dropped;\n')], 'dropped.c'));
    transfer.items.add(new File([new TextEncoder().encode('int also;\n')], 'also.c'));
    const drop = new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true });
    document.querySelector('h1').dispatchEvent(drop);
    if (!drop.defaultPrevented) problems.push('a file dropped on the heading: the browser would open it');
    await until(() => status.textContent.startsWith('Converted dropped.c'));
    if ($('files').options.length !== 2) problems.push('two files dropped: not both listed');
  }

  // Nothing moves under the pointer: with the page scrolled so that the
  // preview comes into view only as the buttons are reached, the preview of
  // a short file (one piece) is laid out at the size it had, and nothing
  // shifts; the buttons come before the preview, not under it.
  async function checkNothingMoves() {
    setOptions({});
    const spacer = document.createElement('div');
    spacer.style.height = '3000px';
    document.querySelector('main').prepend(spacer);
    scrollTo(0, 0);
    await giveFile('short.c', new TextEncoder().encode(Array.from({ length: 120 }, (_, i) => 'int line' + i + ';').join('\n')));
    let shift = 0;
    const observer = new PerformanceObserver((list) => { for (const entry of list.getEntries()) shift += entry.value; });
    observer.observe({ type: 'layout-shift' });
    for (const id of ['download', 'fragment']) {
      $(id).scrollIntoView({ block: 'end' });
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      await sleep(100);
    }
    for (const entry of observer.takeRecords()) shift += entry.value;
    observer.disconnect();
    spacer.remove();
    scrollTo(0, 0);
    if (shift > 0.001) problems.push('scrolling to the buttons: a layout shift of ' + shift.toFixed(3));
    if ($('download').getBoundingClientRect().top > preview.getBoundingClientRect().top) problems.push('the buttons come under the preview');
  }

  // The options are kept across a reload and in the address, which wins over
  // what is kept; the address never carries the source. Reloads the page:
  // the rest of the check runs in the reloaded page.
  async function checkSettingsKept() {
    setOptions({});
    await type('int secret_source;');
    await change($('line-numbers'), true);
    await change($('modern'), false);
    await change($('tab-width'), '8');
    if (location.href.includes('secret_source')) problems.push('the address carries the source');
    // Kept: line numbers, not modern, 8; the address then says 3.
    history.replaceState(null, '', location.hash.replace('tabWidth=8', 'tabWidth=3'));
    sessionStorage.setItem(kCarried, JSON.stringify(problems));
    location.reload();
    await new Promise(() => {});  // the page goes
  }
  async function checkSettingsRestored() {
    if (!$('line-numbers').checked || $('modern').checked) problems.push('after a reload: the options are forgotten');
    if ($('tab-width').value !== '3') problems.push('after a reload: the tab width is ' + $('tab-width').value + ', not the address\'s 3');
    // The first file's note on its encoding, which comes once the file is
    // read, moves none of the options in view.
    const options = $('options-heading').parentElement;
    $('encoding').scrollIntoView({ block: 'start' });
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    const moved = new Set();
    const observe = (list) => {
      for (const entry of list.getEntries()) {
        for (const { node } of entry.sources) if (node && options.contains(node)) moved.add(node.textContent.trim().slice(0, 20));
      }
    };
    const observer = new PerformanceObserver(observe);
    observer.observe({ type: 'layout-shift' });
    await giveFile('first.c', new TextEncoder().encode('int first;\n'));
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    await sleep(100);
    observe({ getEntries: () => observer.takeRecords() });
    observer.disconnect();
    if (moved.size > 0) problems.push('the first file\'s encoding note moved the options: ' + [...moved].join(', '));
  }

  // At a phone's width (the page runs at 320 px): no horizontal scroll, and an
  // option's letter never broken.
  async function checkNarrow(sjis) {
    setOptions({ lineNumbers: true });
    await giveFile(sjis.name, bytesOf(sjis.input));
    const page = document.documentElement;
    if (page.scrollWidth > page.clientWidth) problems.push('at ' + innerWidth + ' px the page is ' + page.scrollWidth + ' px wide');
    // Every choice of a list is read whole in it.
    const measure = document.createElement('canvas').getContext('2d');
    for (const select of document.querySelectorAll('select')) {
      if (select.offsetParent === null) continue;
      measure.font = getComputedStyle(select).font;
      for (const option of select.options) {
        const room = select.clientWidth - 28;  // the arrow's and the padding's room
        if (measure.measureText(option.text).width > room) problems.push('at ' + innerWidth + ' px "' + option.text + '" is cut');
      }
    }
    // The options' boxes at every width from 150 px to 450: wherever a line of
    // a label ends, it does not end inside a letter's "-s".
    const groups = document.querySelector('.groups');
    const broken = new Set();
    for (let width = 150; width <= 450; width += 2) {
      groups.style.width = width + 'px';
      for (const code of groups.querySelectorAll('label code')) {
        if (code.getClientRects().length > 1) broken.add('"' + code.textContent + '" at ' + width + ' px');
      }
    }
    groups.style.width = '';
    if (broken.size > 0) problems.push('an option\'s letter breaks: ' + [...broken].slice(0, 3).join(', '));
  }

  colorune.ready.then(async function () {
    // The page's own script is deferred, so it may not even listen yet when
    // colorune is ready: it says "Ready" once it does.
    await until(() => status.textContent.startsWith('Ready'));
    const sjis = webFiles.find((f) => f.encoding === 'shift_jis');
    const carried = sessionStorage.getItem(kCarried);
    if (carried !== null) {  // the settings' check, after its reload
      sessionStorage.removeItem(kCarried);
      problems.push(...JSON.parse(carried));
      await checkSettingsRestored();
    } else if (pass === 'dark') {  // the look for a reader who prefers dark
      await checkPreviewIsolated(sjis);
    } else if (pass === 'narrow') {
      await checkNarrow(sjis);
    } else {
      if (preview.tabIndex >= 0) problems.push('the empty preview takes the focus');
      checkConversions();
      for (const file of webFiles) await checkFile(file);
      await checkSourcesKeepTheirEncoding(sjis);
      await checkSameFileAgain();
      await checkManyFiles();
      await checkReadings();
      await checkErrorClearsTheOutput();
      await checkNumbersLineUp();
      await checkNumbersStayWithTheirLines();
      await checkCopyForEditors(sjis);
      await checkAccessibility();
      await checkPreviewIsolated(sjis);
      await checkPiecesInPlace();
      await checkEncodingChoice(sjis);
      await checkRichPaste(sjis);
      await checkTabWidthAndDrop();
      await checkNothingMoves();
      await checkLargeFile(sjis);
      await checkTypingLargeText(sjis);
      await checkNeverFrozen(sjis);
      await checkSettingsKept();
    }
    verdict.textContent = problems.length === 0 ? 'PASS' : problems.join('\n');
  }).catch(function (error) {
    verdict.textContent = 'error: ' + error + '\n' + problems.join('\n');
  });
})();
