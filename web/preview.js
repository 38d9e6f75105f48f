// The preview: the fragment as a page shows it, in a shadow root of its own
// with colorune.css alone (in another markup, -c, with the page's own colours
// for its classes too; with inline styles, with no sheet at all), out of reach
// of the converter page's own style. A long fragment is shown in
// pieces of lines, every piece in place from the start with its size given
// ahead (the Worker measures the lines from widths measured here), so that
// the scroll bar is right at once, End lands at the end and nothing moves as
// the pieces fill. The pieces near the view are filled first; in a long
// fragment only those, and pieces far from the view are emptied again, so
// that the page holds a few thousand nodes whatever the file's size.
//
//   const preview = colorunePreview(host, sheets, ask)
//     sheets: the texts of colorune.css and of the markups' sheet
//     ({colorune, markups}); ask(job, index): the page asks the Worker for a
//     piece; its HTML comes back to preview.fill(job, index, html).
//   A look is {inline, markup}: inline styles (-s), the markup's name (-c).
//   preview.layout(probeHtml, look)     the measures for a conversion
//   preview.show(result, look, painted) shows a conversion's first piece
//                                       and places the others
//   preview.resize(heights, widths)     new sizes for the pieces not filled
//   preview.clear()
//   preview.onWidthChange = () => ...   for new sizes when lines wrap (-p)
function colorunePreview(host, sheets, ask) {
  'use strict';
  // Up to this many pieces are all filled (so that the browser's Find sees
  // every line); beyond it only those near the view.
  const kAllFilled = 40;
  // No taller preview: Chromium lays out no box much taller than 33 million px.
  const kTallest = 30000000;

  // A page of its own: nothing inherited from the converter page. It supports
  // a dark scheme, as the fragment's box does: for a reader who prefers dark
  // the page around the fragment is dark too. With inline styles (.inline) it
  // is a page with no sheet and no dark scheme, as a mail or an editor shows
  // it. As wide as the longest line that cannot wrap.
  const frameStyle =
    '#shown { all: initial; display: block; box-sizing: border-box; width: fit-content; min-width: 100%;' +
    ' padding: 8px; color-scheme: light dark; background: Canvas; color: CanvasText; }' +
    '#shown.inline { color-scheme: light; }' +
    // The preview is the one scrolling box (its host scrolls).
    '#shown pre { margin: 0; overflow: visible !important; }' +
    '#shown pre > code { overflow: visible !important; }' +
    // The pieces off screen cost no layout; each keeps the size it had, or
    // the one it was given ahead. One not filled is empty: the size given is
    // all it has.
    '.piece { display: block; }' +
    '.piece:not(.pending) { content-visibility: auto; }';

  // A shadow root with the sheets and the page around the fragment.
  function page(into) {
    const shadow = into.attachShadow({ mode: 'open' });
    shadow.innerHTML = '<style></style><style></style><style>' + frameStyle + '</style><div id="shown"></div>';
    const [sheet, markups] = shadow.querySelectorAll('style');
    sheet.textContent = sheets.colorune;
    markups.textContent = sheets.markups;
    const shown = shadow.getElementById('shown');
    // The sheets a look takes, and the fragment's frame marked as colorune's
    // (colorune.css knows its fragment by its elements right inside its code,
    // where the pieces stand here).
    const dress = (look, frame) => {
      sheet.disabled = look.inline;
      markups.disabled = look.inline || look.markup === 'colorune';
      shown.className = look.inline ? 'inline' : '';
      if (look.markup === 'colorune') {
        for (const element of frame.querySelectorAll('pre, code')) element.classList.add('colorune');
      }
    };
    return { shown, dress };
  }
  const { shown, dress } = page(host);
  // The measures are taken in a page of the same kind out of sight, so that
  // what is shown does not change before the conversion it is for is done.
  const measuring = document.createElement('div');
  measuring.style.cssText = 'position: absolute; left: -10000px; top: 0; width: 2000px; visibility: hidden';
  measuring.setAttribute('aria-hidden', 'true');
  document.body.appendChild(measuring);
  const probe = page(measuring);

  let job = 0;
  let pieces = [];
  let widths = null;
  let observers = [];
  const asked = new Set();

  // The text of [root] from character [from] to [to], as a Range.
  function rangeOf(root, from, to) {
    const range = document.createRange();
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    let at = 0;
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const end = at + node.data.length;
      if (from >= at && from <= end) range.setStart(node, from - at);
      if (to >= at && to <= end) {
        range.setEnd(node, to - at);
        break;
      }
      at = end;
    }
    return range;
  }

  // The measures of each kind of fragment (by its probe's HTML), taken once:
  // the first takes a while, as the browser finds the fonts for them.
  const measured = new Map();
  function measure(probeHtml, look) {
    probe.shown.innerHTML = probeHtml;
    probe.dress(look, probe.shown);
    const lines = colorunePreview.probe.split('\n');
    const starts = [];
    for (let i = 0, at = 0; i < lines.length; at += lines[i++].length + 1) starts.push(at);
    const range = (line, length) => rangeOf(probe.shown, starts[line], starts[line] + length).getBoundingClientRect();
    const width = (line) => range(line, lines[line].length).width / lines[line].length;
    const top = (line) => range(line, 1).top;
    const measures = {
      pre: probe.shown.querySelector('pre') !== null,
      column: width(0),
      wide: width(1),
      half: width(2),
      lineHeight: (top(lines.length - 2) - top(3)) / (lines.length - 5),
    };
    probe.shown.replaceChildren();
    return measures;
  }

  const preview = {
    onWidthChange: null,

    // The widths of a column, of a wide and of a half-width character, the
    // height of a line, and the width lines wrap in, in a fragment of these
    // options: [probeHtml] is the fragment of colorunePreview.probe.
    layout(probeHtml, look) {
      const key = look.inline + look.markup + probeHtml;
      if (!measured.has(key)) measured.set(key, measure(probeHtml, look));
      // inside #shown's padding
      return Object.assign({ available: host.clientWidth - 16 }, measured.get(key));
    },

    // Shows [result] (a conversion the Worker made: its frame, its first
    // piece, every piece's height and width) and calls [painted] once the
    // first piece is on screen. Says how many pieces have a place (fewer than
    // all where the preview would be too tall).
    show(result, look, painted) {
      preview.clear();
      job = result.job;
      host.tabIndex = 0;
      shown.innerHTML = result.frame.open + result.frame.close;
      dress(look, shown);
      let inner = shown;
      while (inner.lastElementChild) inner = inner.lastElementChild;
      widths = result.widths;
      // Every piece in place, empty, with the size given ahead: the first,
      // filled, and the room of the others now, the others in that room in
      // the next task, so that neither task holds the page for long.
      const piece = (index) => '<span class="piece pending" data-index="' + index + '" style="height: ' +
        result.heights[index] + 'px; min-width: ' + widths[index] + 'px"></span>';
      let total = result.heights[0];
      let count = 1;
      let widest = 0;
      while (count < result.heights.length && total + result.heights[count] <= kTallest) {
        widest = Math.max(widest, widths[count]);
        total += result.heights[count++];
      }
      inner.insertAdjacentHTML('beforeend', piece(0) + (count > 1 ? '<span class="room" style="height: ' +
        (total - result.heights[0]) + 'px; min-width: ' + widest + 'px"></span>' : ''));
      pieces = [inner.firstElementChild];

      // The first piece as it is laid out, measured even where the preview
      // is off screen (where the browser would skip it).
      const first = pieces[0];
      preview.fill(job, 0, result.first);
      first.style.contentVisibility = 'visible';
      const box = first.getBoundingClientRect();
      first.style.contentVisibility = '';
      first.style.containIntrinsicSize = 'auto ' + box.width + 'px auto ' + box.height + 'px';

      setTimeout(() => {
        if (result.job !== job || count === 1) return;
        const room = inner.querySelector('.room');
        const html = [];
        for (let i = 1; i < count; ++i) html.push(piece(i));
        room.insertAdjacentHTML('beforebegin', html.join(''));
        room.remove();
        pieces = [...inner.children];
        place();
      }, 0);

      // Once the first piece is painted; a page that is not shown gets no
      // frames, so it is said after a while all the same.
      let reported = false;
      const report = () => {
        if (reported || result.job !== job) return;
        reported = true;
        painted();
      };
      requestAnimationFrame(() => setTimeout(report, 0));
      setTimeout(report, 500);
      return count;
    },

    fill(from, index, html) {
      if (from !== job || !pieces[index] || !pieces[index].classList.contains('pending')) return;
      const piece = pieces[index];
      piece.innerHTML = html;
      piece.classList.remove('pending');
      // The size given ahead is what it takes while the browser skips it.
      if (piece.style.height) {
        piece.style.containIntrinsicSize = 'auto ' + piece.style.minWidth + ' auto ' + piece.style.height;
      }
      piece.style.height = '';
      piece.style.minWidth = '';
      if (pieces.length <= kAllFilled) want(index + 1);
    },

    resize(heights, newWidths) {
      widths = newWidths;
      pieces.forEach((piece, i) => {
        if (!piece.classList.contains('pending')) return;
        piece.style.height = heights[i] + 'px';
        piece.style.minWidth = widths[i] + 'px';
      });
    },

    clear() {
      ++job;
      for (const observer of observers) observer.disconnect();
      observers = [];
      pieces = [];
      asked.clear();
      shown.replaceChildren();
      host.removeAttribute('tabindex');
    },

    // The pieces that hold their lines now (for the checks).
    get filled() {
      return pieces.filter((piece) => !piece.classList.contains('pending')).length;
    },
  };

  function want(index) {
    if (index < 0 || index >= pieces.length || asked.has(index)) return;
    asked.add(index);
    ask(job, index);
  }

  // Fills the pieces near the view, and in a short fragment the others in
  // turn; in a long one empties those far from the view.
  function place() {
    const near = new IntersectionObserver((entries) => {
      for (const entry of entries) if (entry.isIntersecting) want(Number(entry.target.dataset.index));
    }, { root: host, rootMargin: '100% 0px' });
    observers.push(near);
    for (const piece of pieces.slice(1)) near.observe(piece);
    if (pieces.length <= kAllFilled) {
      want(1);  // and the others in turn, as each comes
    } else {
      // Far from the view, a piece is emptied and keeps the height it had.
      const far = new IntersectionObserver((entries) => {
        for (const entry of entries) {
          const index = Number(entry.target.dataset.index);
          if (!entry.isIntersecting && index > 0 && !entry.target.classList.contains('pending')) empty(index);
        }
      }, { root: host, rootMargin: '400% 0px' });
      observers.push(far);
      for (const piece of pieces.slice(1)) far.observe(piece);
    }
  }

  function empty(index) {
    const piece = pieces[index];
    const height = piece.getBoundingClientRect().height;
    piece.replaceChildren();
    piece.classList.add('pending');
    piece.style.containIntrinsicSize = '';
    piece.style.height = height + 'px';
    piece.style.minWidth = widths[index] + 'px';
    asked.delete(index);
  }

  let width = host.clientWidth;
  new ResizeObserver(() => {
    if (host.clientWidth === width) return;
    width = host.clientWidth;
    if (preview.onWidthChange && pieces.length > 1) preview.onWidthChange();
  }).observe(host);

  return preview;
}

// The source whose fragment preview.layout measures: a line of columns, one
// of wide and one of half-width characters, and lines for the line height.
colorunePreview.probe = 'MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM\n\u6f22\u6f22\u6f22\u6f22\u6f22\u6f22\u6f22\u6f22\n' +
  '\uff71\uff71\uff71\uff71\uff71\uff71\uff71\uff71\nM\nM\nM\nM\nM\nM\nM\n';
