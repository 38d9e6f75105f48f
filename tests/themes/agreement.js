// In a page of tests/themes/pages.mjs: for each file, wherever colorune's
// fragment and the peer's own put a character in an element of the same kind,
// whether the theme gives it the same colour. A character's kind is read from
// the classes of the element that holds it, the same way on both sides, since
// both are written in the peer's classes; one held by an element of another
// kind (a peer's "doctag" in a comment, its punctuation in a directive) is
// compared with nothing. Writes into #verdict, as JSON, the characters
// compared and agreeing, by kind, the files whose text did not line up, and the
// first disagreements.
(function () {
  'use strict';
  const sources = JSON.parse(document.getElementById('sources').textContent);
  const byClass = {
    hljs: (c) =>
      c.contains('hljs-comment') ? 'comment' : c.contains('hljs-string') ? 'string' :
      c.contains('hljs-keyword') ? 'keyword' : c.contains('hljs-meta') ? 'directive' :
      c.contains('hljs-type') ? 'type' : c.contains('hljs-literal') ? 'constant' :
      c.contains('hljs-number') ? 'number' : c.contains('hljs-title') && c.contains('function_') ? 'function' :
      c.contains('hljs-operator') ? 'operator' : c.contains('hljs-char') && c.contains('escape_') ? 'escape' : null,
    pygments: (c) => {
      const name = c.length === 1 ? c[0] : '';
      if (/^(c|c1|cm|ch|cs)$/.test(name)) return 'comment';
      if (name === 'cp') return 'directive';
      if (name === 'cpf') return 'header name';
      if (name === 'se') return 'escape';
      if (/^(s|s1|s2|sa|sb|sc|sd|sh|sx|sr|ss|si)$/.test(name)) return 'string';
      if (name === 'kt') return 'type';
      if (name === 'kc') return 'constant';
      if (/^(k|kd|kn|kp|kr|kv)$/.test(name)) return 'keyword';
      if (/^(m|mb|mf|mh|mi|mo|il)$/.test(name)) return 'number';
      if (/^(nf|fm)$/.test(name)) return 'function';
      if (/^(o|ow)$/.test(name)) return 'operator';
      return null;
    },
    prism: (c) =>
      !c.contains('token') ? null : c.contains('comment') ? 'comment' : c.contains('string') ? 'string' :
      c.contains('char') ? 'escape' : c.contains('number') ? 'number' : c.contains('boolean') ? 'constant' :
      c.contains('function') ? 'function' : c.contains('operator') ? 'operator' : c.contains('macro') ? 'directive' :
      c.contains('keyword') ? 'keyword' : null,
  };
  const peer = document.title.split(' ')[0];
  const kindOfClasses = byClass[peer];

  // Each character of a fragment's text (UTF-16 units), with the element that
  // holds it.
  function characters(root) {
    const result = [];
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      for (let i = 0; i < node.data.length; i++) result.push({ ch: node.data[i], element: node.parentElement });
    }
    return result;
  }
  const kinds = new Map();
  function kindOf(element) {
    if (!kinds.has(element)) kinds.set(element, kindOfClasses(element.classList));
    return kinds.get(element);
  }
  const colours = new Map();
  function colourOf(element) {
    if (!colours.has(element)) colours.set(element, getComputedStyle(element).color);
    return colours.get(element);
  }

  const result = { compared: 0, agreed: 0, kinds: {}, misaligned: [], disagreements: [] };
  document.querySelectorAll('section').forEach((section, index) => {
    const source = sources[index];
    const oursRoot = section.querySelector('.ours');
    const theirsRoot = section.querySelector('.theirs');
    const ours = characters(oursRoot);
    const theirs = characters(theirsRoot);
    // colorune's text has a space for each tab (-t1); the peer's may end with
    // one more line feed.
    const oursText = ours.map((c) => c.ch).join('');
    const theirsText = theirs.map((c) => c.ch).join('');
    const expected = source.replace(/\t/g, ' ');
    for (const [side, text, want] of [['ours', oursText, expected], ['theirs', theirsText.slice(0, source.length), source]]) {
      if (text === want) continue;
      let at = 0;
      while (at < text.length && text[at] === want[at]) at++;
      result.misaligned.push(section.dataset.file + ': ' + side + ' at ' + at + ': ' +
                             JSON.stringify(text.slice(at, at + 20)) + ' for ' + JSON.stringify(want.slice(at, at + 20)));
      return;
    }
    for (let i = 0; i < source.length; i++) {
      if (/\s/.test(source[i])) continue;
      const kind = kindOf(ours[i].element);
      if (kind === null || kind !== kindOf(theirs[i].element)) continue;
      const tally = result.kinds[kind] || (result.kinds[kind] = [0, 0]);
      tally[0]++;
      result.compared++;
      const a = colourOf(ours[i].element);
      const b = colourOf(theirs[i].element);
      if (a === b) {
        tally[1]++;
        result.agreed++;
      } else if (result.disagreements.length < 8) {
        result.disagreements.push({
          file: section.dataset.file, at: i, text: source.slice(Math.max(0, i - 10), i + 10), kind,
          ours: a + ' ' + ours[i].element.className, theirs: b + ' ' + theirs[i].element.className,
        });
      }
    }
  });
  document.getElementById('verdict').textContent = JSON.stringify(result);
})();
