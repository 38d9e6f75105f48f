// How quickly the converter page answers while it works, run in the page by
// bench/web_bench.sh (which defines benchSource, the bytes of a file of real
// code): with a 50 MB file converting, the longest wait of the page's thread
// (what a key or a click would wait for) and the time an option's click and a
// key in the text box take to be handled, and the layout shift; typing in a
// 1.8 MB text, a key's cost in the page's text box against a bare text box
// beside it, and the longest wait while that text converts. Writes its lines
// into #result.
(function () {
  'use strict';
  const $ = (id) => document.getElementById(id);
  const status = $('status');
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
  async function until(condition) {
    while (!condition()) await sleep(5);
  }

  // The longest a task of the page's thread waited, from start() until stop():
  // a task asked for every 5 ms, and how late each came.
  function waits() {
    let longest = 0;
    let running = true;
    (async () => {
      while (running) {
        const asked = performance.now();
        await sleep(5);
        longest = Math.max(longest, performance.now() - asked - 5);
      }
    })();
    return () => {
      running = false;
      return longest;
    };
  }

  // A handler's time, and the time until the frame after it.
  async function handled(act) {
    const start = performance.now();
    act();
    const sync = performance.now() - start;
    await frame();
    return [sync, performance.now() - start];
  }

  function repeated(bytes, size) {
    const out = new Uint8Array(size);
    for (let at = 0; at < size; at += bytes.length) out.set(bytes.subarray(0, Math.min(bytes.length, size - at)), at);
    return out;
  }

  function giveFile(files) {
    $('file').files = files;
    status.textContent = '';
    $('file').dispatchEvent(new Event('change'));
  }

  // A key typed at the end of a text box, as the browser edits it.
  function type(box) {
    box.focus();
    box.setSelectionRange(box.value.length, box.value.length);
    document.execCommand('insertText', false, 'x');
  }

  const ms = (x) => x.toFixed(1) + ' ms';

  // The layout shifts from shifts() until its stop(), as the browser counts
  // them (those within 500 ms of an input aside), and the elements moved.
  function shifts() {
    let total = 0;
    const moved = new Set();
    const observer = new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) {
        if (entry.hadRecentInput) continue;
        total += entry.value;
        for (const source of entry.sources || []) {
          const node = source.node;
          if (node) moved.add(node.id ? '#' + node.id : node.nodeName.toLowerCase() + ' "' + node.textContent.trim().slice(0, 20) + '"');
        }
      }
    });
    observer.observe({ type: 'layout-shift' });
    return () => {
      observer.takeRecords();
      observer.disconnect();
      return total.toFixed(3) + (moved.size ? ' (' + [...moved].join(', ') + ')' : '');
    };
  }

  async function run() {
    await until(() => status.textContent.startsWith('Ready'));
    const lines = [];
    const transfer = new DataTransfer();
    transfer.items.add(new File([repeated(benchSource, 50 * 1024 * 1024)], 'large.c'));

    // An option's click while a 50 MB file converts.
    await sleep(100);
    let stop = waits();
    const stopShifts = shifts();
    let start = performance.now();
    giveFile(transfer.files);
    await sleep(500);
    const [clickSync, clickFrame] = await handled(() => $('line-numbers').click());
    await until(() => status.textContent.startsWith('Converted large.c'));
    lines.push('50 MB file: converted and shown in ' + ms(performance.now() - start) + ' (with a click after 500 ms);' +
               ' longest wait of the page\'s thread ' + ms(stop()) + '; the click handled in ' + ms(clickSync) +
               ', its frame after ' + ms(clickFrame) + '; layout shift ' + stopShifts());

    // A key in the text box while it converts again.
    stop = waits();
    start = performance.now();
    $('line-numbers').click();
    await sleep(500);
    const [keySync, keyFrame] = await handled(() => type($('paste')));
    await until(() => status.textContent.startsWith('Converted the typed text'));
    lines.push('50 MB file: a key in the text box 500 ms into its conversion handled in ' + ms(keySync) +
               ', its frame after ' + ms(keyFrame) + '; longest wait ' + ms(stop()));

    // Typing in a 1.8 MB text, beside a bare text box with the same text.
    const text = new TextDecoder().decode(repeated(benchSource, 1800000));
    const bare = document.createElement('textarea');
    bare.rows = 6;
    bare.style.cssText = 'width: 100%; box-sizing: border-box; font-family: monospace';
    $('paste').after(bare);
    bare.value = text;
    $('paste').value = text;
    $('paste').dispatchEvent(new InputEvent('input', { inputType: 'insertFromPaste' }));
    await frame();
    await until(() => status.textContent.startsWith('Converted the typed text'));
    await sleep(500);
    // A key's cost: the edit, the handlers and the layout of the frame after.
    const keys = { page: [], bare: [], handler: [] };
    let handler = 0;
    $('paste').addEventListener('input', () => { handler = performance.now(); }, { capture: true });
    $('paste').addEventListener('input', () => { handler = performance.now() - handler; });
    stop = waits();
    for (let key = 0; key < 20; ++key) {
      for (const [box, times] of [[bare, keys.bare], [$('paste'), keys.page]]) {
        const started = performance.now();
        type(box);
        box.getBoundingClientRect();
        times.push(performance.now() - started);
        await frame();
      }
      keys.handler.push(handler);
      await sleep(40);
    }
    const typing = stop();
    stop = waits();
    status.textContent = '';
    await until(() => status.textContent.startsWith('Converted the typed text'));
    const converting = stop();
    const median = (list) => list.sort((a, b) => a - b)[list.length >> 1];
    lines.push('1.8 MB typed: a key costs ' + ms(median(keys.page)) + ' in the page\'s text box, ' + ms(median(keys.bare)) +
               ' in a bare one (median of 20); the page\'s handler ' + ms(median(keys.handler)) +
               '; longest wait while typing ' + ms(typing) + ', while the text converts after the pause ' + ms(converting));
    bare.remove();
    return lines.join('\n');
  }

  run().then((text) => { $('result').textContent = text; }, (error) => { $('result').textContent = 'error: ' + error; });
})();
