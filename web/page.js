// The converter page: a source (files, or typed text), the options, and the
// fragment as a preview, as text to copy, as rich text for editors, and as
// bytes or a whole page to download. Reading, converting, decoding and
// measuring are the Worker's (convert_worker.js), so that the page answers
// every key and click while a large file converts.
(function () {
  'use strict';
  const $ = (id) => document.getElementById(id);
  const fileInput = $('file');
  const fileRow = $('file-row');
  const fileList = $('files');
  const fileCount = $('file-count');
  const paste = $('paste');
  const showing = $('showing');
  const binary = $('binary');
  const binaryNote = $('binary-note');
  const encoding = $('encoding');
  const encodingNote = $('encoding-note');
  // A check box for each flag, data-option its name in colorune.convert's options.
  const flagBoxes = [...document.querySelectorAll('input[data-option]')];
  const style = $('style');
  const markup = $('markup');
  const tabWidth = $('tab-width');
  const tabWidthNote = $('tab-width-note');
  const status = $('status');
  const progress = $('progress');
  const timing = $('timing');
  const previewNote = $('preview-note');
  const previewEnd = $('preview-end');
  const fragmentText = $('fragment');
  const fragmentNote = $('fragment-note');
  const buttons = ['copy', 'copy-corner', 'copy-rich', 'download', 'download-page'].map($);

  // Typed text of this many characters or more is converted once the typing
  // pauses for kTypingPause ms, so that the Worker is not handed a large text
  // at every key.
  const kLargeTypedText = 20000;
  const kTypingPause = 400;
  // A conversion that takes longer than this shows its progress.
  const kQuietWork = 300;

  const thousands = (n) => String(n).replace(/\B(?=(\d{3})+$)/g, ',');
  const encodingNames = { 'shift_jis': 'Shift_JIS', 'utf-8': 'UTF-8', 'euc-jp': 'EUC-JP', 'windows-1252': 'Windows-1252' };
  const dark = matchMedia('(prefers-color-scheme: dark)');

  // Each source keeps its own encoding: the typed text is UTF-8 (the page makes
  // its bytes); a file's is the user's choice once they make one, else guessed
  // from its bytes, or read from its byte-order mark.
  const typed = { id: 'typed', name: 'the typed text', text: '', typed: true };
  let files = [];             // the files of the last choice or drop
  let filesTaken = 0;
  let chosenEncoding = null;  // the user's, for every file, once they change the control
  let source = null;          // typed or a file: what is on screen
  let ready = false;
  let worker = null;
  let lastJob = 0;            // the newest conversion asked for
  let shown = null;           // the conversion on screen
  let newest = null;          // {job, promise, resolve}: the newest conversion, once done
  let requests = 0;
  const waiting = new Map();  // request: {resolve, reject}, for the Worker's blobs
  let quietTimer = 0;
  let statusTimer = 0;
  let typingTimer = 0;
  let textArrived = null;     // when the page got the text of a paste or a drop

  const preview = colorunePreview($('preview'), coloruneSheets,
                                  (job, index) => worker.postMessage({ type: 'piece', job, index }));

  // The status: said at once for what the user did, but while text is typed
  // only once the typing pauses, so that a screen reader does not read it out
  // at every key; and only when it changes.
  function say(text, later) {
    clearTimeout(statusTimer);
    const put = () => { if (status.textContent !== text) status.textContent = text; };
    if (later) statusTimer = setTimeout(put, 700); else put();
  }

  // The tab width as the program reads -t: white space, a sign, then digits,
  // taken modulo 2^32 (a minus negates them there), whatever follows ignored;
  // 1 to 99 is a width. Says under the field what the program would make of it.
  function readTabWidth() {
    const match = /^[ \t\n\v\f\r]*([+-]?)([0-9]+)/.exec(tabWidth.value);
    let width = null;
    let problem = null;
    if (match === null) {
      problem = 'No number: the program would refuse it (-t needs digits).';
    } else {
      let value = 0;
      for (const digit of match[2]) value = (value * 10 + Number(digit)) % 4294967296;
      if (match[1] === '-') value = (4294967296 - value) % 4294967296;
      if (value >= 1 && value <= 99) width = value;
      else problem = 'Read as ' + value + ': the tab width is 1 to 99.';
    }
    const note = width !== null ? 'Width used: ' + width + '.' : problem;
    if (tabWidthNote.textContent !== note) tabWidthNote.textContent = note;  // it is read out when it changes
    tabWidthNote.classList.toggle('error', width === null);
    tabWidth.setAttribute('aria-invalid', width === null ? 'true' : 'false');
    return width;
  }

  // The options of the controls (the Worker adds utf8, from the encoding).
  function options(width) {
    const chosen = {};
    for (const box of flagBoxes) chosen[box.dataset.option] = box.checked;
    return Object.assign(chosen, { tabWidth: width, markup: markup.value });
  }
  // What the preview shows the fragment with: its sheets, or inline styles.
  const look = (chosen) => ({ inline: chosen.style, markup: chosen.markup });

  // The fragment of the preview's probe in these options.
  function probeOf(chosen) {
    const probe = Object.assign({}, chosen, { utf8: true, lineNumbers: false });
    return new TextDecoder().decode(colorune.convert(new TextEncoder().encode(colorunePreview.probe), probe));
  }

  // The options as kept across visits and in the address.
  function keepSettings() {
    const values = {};
    for (const box of flagBoxes) values[box.dataset.option] = box.checked ? '1' : '0';
    values.tabWidth = tabWidth.value;
    values.markup = markup.value;
    values.encoding = chosenEncoding || 'guess';
    coloruneSettings.keep(values);
  }
  function restoreSettings() {
    const values = coloruneSettings.restore();
    for (const box of flagBoxes) {
      const value = values[box.dataset.option];
      if (value === '1' || value === '0') box.checked = value === '1';
    }
    if (typeof values.tabWidth === 'string') tabWidth.value = values.tabWidth;
    if ([...markup.options].some((option) => option.value === values.markup)) markup.value = values.markup;
    if (values.encoding in encodingNames) chosenEncoding = values.encoding;
    encoding.value = chosenEncoding || 'guess';
  }

  function showProgress(stage, done, total) {
    if (progress.hidden) return;
    if (total > 0) progress.value = done / total; else progress.removeAttribute('value');
    timing.textContent = stage + '…';
  }
  function endProgress() {
    clearTimeout(quietTimer);
    progress.hidden = true;
  }

  // Nothing stale stays on screen after an error: preview and fragment go, and
  // so do the buttons that would copy them.
  function clearOutput() {
    shown = null;
    preview.clear();
    fragmentText.value = '';
    fragmentNote.hidden = true;
    previewEnd.hidden = true;
    timing.textContent = '';
    for (const button of buttons) button.disabled = true;
  }

  // The theme a site brings for each of the other markups.
  const themes = { hljs: 'a highlight.js theme', pygments: 'a Pygments style', prism: 'a Prism theme' };
  function describePreview() {
    previewNote.textContent = style.checked
      ? 'As a page with no style sheet, a mail or an editor shows it: light, whatever your browser\'s colour scheme.'
      : markup.value !== 'colorune'
        ? 'In colorune\'s colours for the classes of this markup. A site that uses it brings its own: ' +
          themes[markup.value] + '.'
      : dark.matches
        ? 'As a page that links colorune.css and supports a dark scheme (color-scheme: light dark) shows it to a' +
          ' reader who prefers dark, as you do.'
        : 'As a page that links colorune.css, and no other style sheet, shows it.';
  }

  function convertSource(started, typing) {
    if (typingTimer !== 0) {  // typed text waiting for a pause: converted now, as it stands
      clearTimeout(typingTimer);
      typingTimer = 0;
      typed.text = paste.value;
    }
    if (!ready || source === null) return;
    const width = readTabWidth();
    if (width === null) {
      ++lastJob;
      settle(null);
      clearOutput();
      say('Not converted: the tab width is a whole number from 1 to 99.', false);
      return;
    }
    const chosen = options(width);
    // The widths and the line height the Worker sizes the preview's pieces by.
    const probeHtml = probeOf(chosen);
    const layout = preview.layout(probeHtml, look(chosen));
    const job = ++lastJob;
    const what = { job, source, started, typing, look: look(chosen), probeHtml };
    if (newest === null || newest.settled) {
      newest = { settled: false };
      newest.promise = new Promise((resolve) => { newest.resolve = resolve; });
    }
    newest.what = what;
    worker.postMessage({
      type: 'convert', job, encoding: chosenEncoding || 'guess', anyway: !!source.anyway, options: chosen, layout,
      source: source.typed ? { id: typed.id, text: typed.text } : { id: source.id, file: source.file },
    });
    // Said only when it takes a while, so that a quick conversion is not read
    // out twice.
    clearTimeout(quietTimer);
    quietTimer = setTimeout(() => {
      if (job !== lastJob) return;
      say('Converting ' + source.name + '…', typing);
      progress.hidden = false;
      progress.removeAttribute('value');
    }, kQuietWork);
  }

  // The newest conversion is over: [result] is what it gave, or null.
  function settle(result) {
    endProgress();
    if (newest !== null && !newest.settled) {
      newest.settled = true;
      newest.resolve(result);
    }
  }

  function received(message) {
    if (message.type === 'piece') return preview.fill(message.job, message.index, message.html);
    if (message.request !== undefined && waiting.has(message.request)) {
      const { resolve, reject } = waiting.get(message.request);
      waiting.delete(message.request);
      if (message.type === 'blob') resolve(message.blob); else reject(new Error(message.message));
      return;
    }
    if (message.type === 'layout') {
      if (shown !== null && message.job === shown.job) preview.resize(message.heights, message.widths);
      return;
    }
    if (newest === null || message.job !== lastJob) return;  // made stale by a newer one
    const what = newest.what;
    const name = what.source.name;
    if (message.type === 'progress') {
      showProgress(message.stage, message.done, message.total);
    } else if (message.type === 'reading') {
      what.source.encoding = message.encoding;
      what.reading = message;
      encodingNote.textContent = what.source.typed && chosenEncoding
        ? message.note + ' Files are read as ' + encodingNames[chosenEncoding] + '.' : message.note;
      encodingNote.classList.toggle('warning', message.warn);
      binary.hidden = true;
    } else if (message.type === 'binary') {
      clearOutput();
      binaryNote.textContent = name + ' looks like a binary file, not source text: ' + what.reading.binary + '.';
      binary.hidden = false;
      say('Not converted: ' + name + ' looks like a binary file.', false);
      settle(null);
    } else if (message.type === 'failed') {
      clearOutput();
      say('Could not convert ' + name + ': ' + message.message, false);
      settle(null);
    } else if (message.type === 'converted') {
      show(message, what);
      settle(shown);
    }
  }

  function show(result, what) {
    shown = { job: result.job, source: what.source, encoding: result.encoding, look: what.look,
              probeHtml: what.probeHtml, wide: what.reading.wide, text: result.text };
    if (result.text !== null) {
      fragmentText.value = result.text;
      fragmentNote.hidden = true;
    } else {
      fragmentText.value = '';
      fragmentNote.textContent = 'The fragment is ' + (result.size / 1e6).toFixed(1) +
        ' MB, too large to show here; Copy and Download take all of it.';
      fragmentNote.hidden = false;
    }
    for (const button of buttons) button.disabled = false;
    describePreview();
    const placed = preview.show(result, what.look, () => {
      timing.textContent = 'Shown in ' + (performance.now() - what.started).toFixed(0) + ' ms.';
    });
    previewEnd.hidden = placed === result.heights.length;
    previewEnd.textContent = 'The preview ends here, at the height a browser lays out at most; Copy and Download' +
      ' take all of the fragment.';
    say('Converted ' + what.source.name + ': ' + thousands(what.reading.size) + ' bytes read as ' +
        (what.reading.wide ? what.reading.wide + ' (converted as UTF-8)' : encodingNames[result.encoding]) + '.',
        what.typing);
  }

  // The Worker's blob of the newest conversion ('fragment', 'text' or
  // 'rich'), once it is done.
  async function blobOf(what) {
    const done = await newest.promise;
    if (done === null) throw new Error('nothing converted');
    const request = ++requests;
    return new Promise((resolve, reject) => {
      waiting.set(request, { resolve, reject });
      worker.postMessage({ type: 'blob', job: done.job, what, request });
    });
  }

  function showSource(next) {
    source = next;
    encoding.value = source.typed ? 'utf-8' : (chosenEncoding || 'guess');
    encoding.disabled = source.typed;
    binary.hidden = true;
    showing.textContent = 'Showing ' + (source.typed ? 'the text typed above.' : 'the file ' + source.name +
      (files.length > 1 ? ' (' + (files.indexOf(source) + 1) + ' of ' + files.length + ').' : '.'));
  }

  // Every file of a choice or a drop is listed; the first is shown, and the
  // list shows any other.
  function takeFiles(list) {
    if (list.length === 0) return;
    files = [...list].map((file) => ({ id: 'file' + ++filesTaken, name: file.name, file, typed: false }));
    fileInput.value = '';  // so that the same file chosen again is read again
    fileList.replaceChildren(...files.map((file, i) => new Option(file.name, String(i))));
    fileRow.hidden = files.length < 2;
    fileCount.textContent = files.length + ' files';
    showSource(files[0]);
    convertSource(performance.now(), false);
  }

  fileInput.addEventListener('change', () => takeFiles(fileInput.files));
  fileList.addEventListener('change', function () {
    showSource(files[Number(fileList.value)]);
    convertSource(performance.now(), false);
  });
  $('convert-anyway').addEventListener('click', function () {
    source.anyway = true;
    binary.hidden = true;
    convertSource(performance.now(), false);
  });

  // Files dropped anywhere on the page are taken, never opened by the browser
  // in the page's place; dragged text still goes where it is dropped.
  const dragsFiles = (event) => event.dataTransfer && Array.from(event.dataTransfer.types).includes('Files');
  // The drop zone is lit while a file is over the page: every element entered
  // is left again, so the count of those entered says when it has left.
  let entered = 0;
  document.addEventListener('dragenter', function (event) {
    if (dragsFiles(event) && ++entered === 1) document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', function (event) {
    if (dragsFiles(event) && entered > 0 && --entered === 0) document.body.classList.remove('dragging');
  });
  document.addEventListener('dragover', function (event) {
    if (!dragsFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('drop', function (event) {
    entered = 0;
    document.body.classList.remove('dragging');
    if (!dragsFiles(event)) return;
    event.preventDefault();
    takeFiles(event.dataTransfer.files);
  });

  // The text box's own editing comes first: a large text is read and converted
  // only once the typing pauses (the timer marks text waiting). A paste or a
  // drop of text is converted at once, timed from when the page got it (the
  // browser may spend a while inserting it).
  const arrives = () => {
    textArrived = performance.now();
    setTimeout(() => { textArrived = null; }, 0);  // its input event, if any, comes before
  };
  paste.addEventListener('paste', arrives);
  paste.addEventListener('drop', (event) => { if (!dragsFiles(event)) arrives(); });
  paste.addEventListener('input', function (event) {
    const arrived = textArrived;
    textArrived = null;
    if (source !== typed) showSource(typed);
    const pasted = arrived !== null || event.inputType === 'insertFromPaste' || event.inputType === 'insertFromDrop';
    clearTimeout(typingTimer);
    typingTimer = setTimeout(() => convertSource(performance.now(), true), kTypingPause);
    if (pasted || paste.value.length < kLargeTypedText) convertSource(arrived !== null ? arrived : performance.now(), true);
  });

  encoding.addEventListener('change', function () {
    chosenEncoding = encoding.value === 'guess' ? null : encoding.value;
    keepSettings();
    if (source !== null && !source.typed) convertSource(performance.now(), false);
  });
  for (const control of [...flagBoxes, markup, tabWidth]) {
    control.addEventListener(control === tabWidth ? 'input' : 'change', function () {
      keepSettings();
      convertSource(performance.now(), false);
    });
  }
  dark.addEventListener('change', describePreview);
  preview.onWidthChange = function () {
    if (shown === null || shown.job !== lastJob) return;
    worker.postMessage({ type: 'layout', job: shown.job, layout: preview.layout(shown.probeHtml, shown.look) });
  };

  // Puts [items] (type to a Blob, or a Promise of one) on the clipboard: by
  // the asynchronous clipboard where the browser offers it, else by the copy
  // event of a copy command.
  function copy(items, message) {
    const done = () => say(message, false);
    const failed = () => say('The browser did not let the page copy.', false);
    const byEvent = async () => {
      const texts = {};
      for (const [type, blob] of Object.entries(items)) texts[type] = await (await blob).text();
      const onCopy = (event) => {
        for (const [type, text] of Object.entries(texts)) event.clipboardData.setData(type, text);
        event.preventDefault();
      };
      document.addEventListener('copy', onCopy);
      const copied = document.execCommand('copy');
      document.removeEventListener('copy', onCopy);
      if (copied) done(); else failed();
    };
    if (navigator.clipboard && navigator.clipboard.write && window.ClipboardItem) {
      navigator.clipboard.write([new ClipboardItem(items)]).then(done, () => byEvent().catch(failed));
    } else {
      byEvent().catch(failed);
    }
  }

  // Typed text that waits for a pause is converted before it is copied.
  function flushTyping() {
    if (typingTimer !== 0) convertSource(performance.now(), true);
  }

  for (const button of [$('copy'), $('copy-corner')]) {
    button.addEventListener('click', function () {
      flushTyping();
      copy({ 'text/plain': blobOf('text') }, 'The fragment is on the clipboard.');
    });
  }

  // For word processors, mail and visual editors: the fragment with its colours
  // written into each tag (-s) as rich text, and the source's text as plain text.
  $('copy-rich').addEventListener('click', function () {
    flushTyping();
    const rich = blobOf('rich');
    copy({ 'text/html': rich.then((blobs) => blobs.html), 'text/plain': rich.then((blobs) => blobs.text) },
         'The code is on the clipboard with its colours, for editors.');
  });

  function save(blob, name) {
    const url = URL.createObjectURL(blob);
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  }
  const fileName = (of) => (of.source.typed ? 'source' : of.source.name);

  // The bytes as the program writes them, in the source's own encoding.
  $('download').addEventListener('click', async function () {
    flushTyping();
    const blob = await blobOf('fragment');
    save(blob, fileName(await newest.promise) + '.html');
  });

  // A whole HTML document around the fragment's bytes: the charset they are
  // in, the sheets the preview has (none with inline styles), the source's
  // name as its title (in ASCII, whatever the charset).
  $('download-page').addEventListener('click', async function () {
    flushTyping();
    const blob = await blobOf('fragment');
    const done = await newest.promise;
    const charset = { 'shift_jis': 'Shift_JIS', 'utf-8': 'utf-8', 'euc-jp': 'EUC-JP', 'windows-1252': 'windows-1252' };
    const ascii = (text) => text.replace(/[^\x20-\x7e]|[<>&"]/gu, (c) => '&#' + c.codePointAt(0) + ';');
    const head = '<!DOCTYPE html>\n<html>\n<head>\n<meta charset="' + charset[done.encoding] + '">\n' +
      '<meta name="viewport" content="width=device-width, initial-scale=1">\n' +
      (done.look.inline ? '' : '<meta name="color-scheme" content="light dark">\n') +
      '<title>' + ascii(fileName(done)) + '</title>\n' +
      (done.look.inline ? '' : '<style>\n' + coloruneSheets.colorune + '</style>\n') +
      (done.look.inline || done.look.markup === 'colorune' ? '' : '<style>\n' + coloruneSheets.markups + '</style>\n') +
      // colorune.css knows its fragment by a class around it, whatever it holds.
      '</head>\n<body' + (done.look.markup === 'colorune' ? ' class="colorune"' : '') + '>\n';
    save(new Blob([head, blob, '\n</body>\n</html>\n'], { type: 'text/html' }), fileName(done) + '.page.html');
  });

  // A Worker that fails (out of memory, say) is replaced, and what it was
  // doing is given up.
  function startWorker() {
    worker = colorune.startWorker(coloruneConvertWorker);
    worker.onmessage = (event) => received(event.data);
    worker.onerror = (event) => {
      event.preventDefault();
      worker.terminate();
      for (const { reject } of waiting.values()) reject(new Error(event.message));
      waiting.clear();
      ++lastJob;
      settle(null);
      clearOutput();
      say('The conversion failed: ' + event.message, false);
      startWorker();
    };
  }

  restoreSettings();
  readTabWidth();
  describePreview();
  colorune.ready.then(function () {
    startWorker();
    ready = true;
    say('Ready: choose or drop files, or type some source.', false);
    convertSource(performance.now(), false);
    // The measures for the options as they are, while nothing else happens.
    requestIdleCallback(() => {
      const chosen = options(readTabWidth() || 4);
      preview.layout(probeOf(chosen), look(chosen));
    });
  }, function (error) {
    say('The converter could not start: ' + error, false);
  });
})();
