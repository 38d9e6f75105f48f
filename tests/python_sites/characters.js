// An expression for tests/browser_run.js: once the page has loaded, every
// code block's characters (line numbers left out, tabs as the spaces to the
// next stop of 8), each with the kind of its innermost highlighted element and
// its computed colour, as JSON; "waiting" before.
(() => {
  if (location.protocol === 'about:' || document.readyState !== 'complete') return 'waiting';
  // Pygments' classes by the kind of element colorune calls them.
  const kinds = {
    keyword: ['k', 'kd', 'kn', 'kp', 'kr', 'kv'], type: ['kt'], constant: ['kc'],
    number: ['m', 'mb', 'mf', 'mh', 'mi', 'mo', 'il'], function: ['nf', 'fm'], operator: ['o', 'ow'],
    string: ['s', 'sb', 'sc', 'sd', 's2', 'sh', 'si', 'sx', 'sr', 's1', 'ss'], escape: ['se'],
    // A raw literal's delimiters and a literal's prefix: no element of colorune's is these alone.
    string_affix: ['sa', 'dl'],
    comment: ['c', 'ch', 'cm', 'c1', 'cs'], directive: ['cp'], header_name: ['cpf'],
  };
  const kindOf = {};
  for (const [kind, classes] of Object.entries(kinds)) for (const c of classes) kindOf[c] = kind;
  const skipped = (element) => element.closest('.linenos, .linenodiv, .filename, [data-linenos]') !== null;
  const blocks = [];
  for (const pre of document.querySelectorAll('.highlight pre')) {
    if (skipped(pre)) continue;
    const block = { text: '', kinds: [], colors: [] };
    let column = 0;
    const walker = document.createTreeWalker(pre, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
      const parent = node.parentElement;
      if (skipped(parent)) continue;
      let kind = null;
      for (let e = parent; e !== pre && kind === null; e = e.parentElement) {
        for (const c of e.classList) if (kindOf[c]) kind = kindOf[c];
      }
      const color = getComputedStyle(parent).color;
      for (const ch of node.data) {
        const width = ch === '\t' ? 8 - (column % 8) : 1;
        for (let i = 0; i < width; ++i) {
          block.text += ch === '\t' ? ' ' : ch;
          block.kinds.push(kind);
          block.colors.push(color);
        }
        column = ch === '\n' ? 0 : column + width;
      }
    }
    blocks.push(block);
  }
  return JSON.stringify(blocks);
})()
