// VS Code colour themes (TextMate themes: { colors, tokenColors } or
// { settings }) as markups: each element kind coloured as the theme colours
// the scopes a C++ grammar gives it. Appended to the WebAssembly glue before
// the package's API, which writes the fragment in the markup this makes.
//
// A kind's style is what TextMate's rules give its scope stack: the scopes
// are pushed outermost first, and each property is the one that the deepest
// scope with a rule that sets it gives; among the rules for one scope, the
// one whose selector names the longest prefix of it wins, then the one with
// the most specific parent selectors, then the later one in the theme.
const coloruneThemes = (function () {
  'use strict';
  // The scope stack of each kind, as a C++ grammar gives it.
  const STACKS = {
    keyword: ['source.cpp', 'keyword.control.cpp'],
    type: ['source.cpp', 'storage.type.cpp'],
    constant: ['source.cpp', 'constant.language.cpp'],
    number: ['source.cpp', 'constant.numeric.decimal.cpp'],
    string: ['source.cpp', 'string.quoted.double.cpp'],
    escape: ['source.cpp', 'string.quoted.double.cpp', 'constant.character.escape.cpp'],
    comment: ['source.cpp', 'comment.block.cpp'],
    directive: ['source.cpp', 'meta.preprocessor.cpp'],
    headerName: ['source.cpp', 'meta.preprocessor.cpp', 'string.quoted.other.lt-gt.include.cpp'],
    function: ['source.cpp', 'entity.name.function.cpp'],
    operator: ['source.cpp', 'keyword.operator.cpp'],
  };
  // A line comment's stack, where the theme tells it from a block comment's.
  const LINE_COMMENT = ['source.cpp', 'comment.line.double-slash.cpp'];
  // The kinds whose element sits inside another's: a style of their own must
  // undo what they would inherit from it.
  const INSIDE = { escape: 'string', headerName: 'directive' };

  const ITALIC = 1;
  const BOLD = 2;
  const UNDERLINE = 4;
  const STRIKETHROUGH = 8;
  const NOT_SET = -1;

  function fontStyleOf(text) {
    if (typeof text !== 'string') return NOT_SET;
    let style = 0;
    for (const word of text.split(' ')) {
      style |= word === 'italic' ? ITALIC : word === 'bold' ? BOLD : word === 'underline' ? UNDERLINE :
        word === 'strikethrough' ? STRIKETHROUGH : 0;
    }
    return style;
  }

  function colourOf(text) {
    return typeof text === 'string' && /^#([0-9a-f]{3,4}|[0-9a-f]{6}|[0-9a-f]{8})$/i.test(text) ?
      text.toUpperCase() : null;
  }

  // A node of the rules' trie, one per segment of a scope's name: the rule
  // without parent selectors (its unset properties those of the node above, as
  // it stood when this one was made) and the rules with them.
  function node(main, withParents) {
    return { main, withParents, children: new Map() };
  }
  function rule(depth, parents, fontStyle, foreground) {
    return { depth, parents, fontStyle, foreground };
  }
  const copy = (r) => rule(r.depth, r.parents, r.fontStyle, r.foreground);

  function overwrite(target, depth, fontStyle, foreground) {
    target.depth = depth;
    if (fontStyle !== NOT_SET) target.fontStyle = fontStyle;
    if (foreground !== null) target.foreground = foreground;
  }

  function insert(at, depth, scope, parents, fontStyle, foreground) {
    if (scope !== '') {
      const dot = scope.indexOf('.');
      const head = dot < 0 ? scope : scope.slice(0, dot);
      let child = at.children.get(head);
      if (child === undefined) {
        child = node(copy(at.main), at.withParents.map(copy));
        at.children.set(head, child);
      }
      insert(child, depth + 1, dot < 0 ? '' : scope.slice(dot + 1), parents, fontStyle, foreground);
      return;
    }
    if (parents === null) {
      overwrite(at.main, depth, fontStyle, foreground);
      return;
    }
    const same = at.withParents.find((r) => r.parents.join(' ') === parents.join(' '));
    if (same !== undefined) {
      overwrite(same, depth, fontStyle, foreground);
      return;
    }
    at.withParents.push(rule(depth, parents, fontStyle === NOT_SET ? at.main.fontStyle : fontStyle,
                             foreground === null ? at.main.foreground : foreground));
  }

  function bySpecificity(a, b) {
    if (a.depth !== b.depth) return b.depth - a.depth;
    const pa = a.parents || [];
    const pb = b.parents || [];
    for (let i = 0; i < pa.length && i < pb.length; ++i) {
      if (pa[i].length !== pb[i].length) return pb[i].length - pa[i].length;
    }
    return pb.length - pa.length;
  }

  const matchesScope = (scope, selector) =>
    scope === selector || (scope.startsWith(selector) && scope[selector.length] === '.');

  // Whether the scopes above the matched one ([outer], innermost last) hold
  // [parents] (innermost first) in that order.
  function parentsMatch(outer, parents) {
    if (parents === null) return true;
    let index = 0;
    for (let i = outer.length - 1; i >= 0; --i) {
      if (matchesScope(outer[i], parents[index]) && ++index === parents.length) return true;
    }
    return false;
  }

  function match(root, stack, depth) {
    let at = root;
    for (const segment of stack[depth].split('.')) {
      const child = at.children.get(segment);
      if (child === undefined) break;
      at = child;
    }
    const rules = at.withParents.concat(at.main).sort(bySpecificity);
    return rules.find((r) => parentsMatch(stack.slice(0, depth), r.parents));
  }

  // The theme read: its default colours and its trie of rules.
  function read(theme, name) {
    if (theme === null || typeof theme !== 'object') {
      throw new TypeError('colorune.' + name + ': a theme is a VS Code colour theme object');
    }
    const entries = Array.isArray(theme.tokenColors) ? theme.tokenColors :
      Array.isArray(theme.settings) ? theme.settings : null;
    if (entries === null) {
      throw new TypeError('colorune.' + name + ': a theme has its rules in tokenColors (or settings)');
    }
    const rules = [];
    entries.forEach((entry, index) => {
      if (entry === null || typeof entry !== 'object' || entry.settings === null || typeof entry.settings !== 'object') {
        return;
      }
      const selectors = typeof entry.scope === 'string' ? entry.scope.replace(/^,+|,+$/g, '').split(',') :
        Array.isArray(entry.scope) ? entry.scope : [''];
      for (const selector of selectors) {
        if (typeof selector !== 'string') continue;
        const segments = selector.trim().split(' ').filter((s) => s !== '' && s !== '>');
        const scope = segments.length === 0 ? '' : segments[segments.length - 1];
        rules.push({ scope, parents: segments.length > 1 ? segments.slice(0, -1).reverse() : null, index,
                     fontStyle: fontStyleOf(entry.settings.fontStyle), foreground: colourOf(entry.settings.foreground),
                     background: colourOf(entry.settings.background) });
      }
    });
    rules.sort((a, b) => (a.scope < b.scope ? -1 : a.scope > b.scope ? 1 :
      (a.parents || []).join(' ') < (b.parents || []).join(' ') ? -1 :
        (a.parents || []).join(' ') > (b.parents || []).join(' ') ? 1 : a.index - b.index));
    // The defaults: the rules without a scope, else the editor's colours, else VS Code's.
    const dark = theme.type === 'dark';
    const colors = theme.colors !== null && typeof theme.colors === 'object' ? theme.colors : {};
    let foreground = null;
    let background = null;
    while (rules.length > 0 && rules[0].scope === '') {
      const defaults = rules.shift();
      foreground = defaults.foreground || foreground;
      background = defaults.background || background;
    }
    foreground = foreground || colourOf(colors['editor.foreground']) || (dark ? '#BBBBBB' : '#333333');
    background = background || colourOf(colors['editor.background']) || (dark ? '#1E1E1E' : '#FFFFFE');
    const root = node(rule(0, null, NOT_SET, null), []);
    for (const r of rules) insert(root, 0, r.scope, r.parents, r.fontStyle, r.foreground);
    const lineNumber = colourOf(colors['editorLineNumber.foreground']) || foreground;
    return { root, foreground, background, lineNumber };
  }

  // The colour and font style that [stack] gets.
  function styleOf(theme, stack) {
    let foreground = theme.foreground;
    let fontStyle = 0;
    for (let depth = 0; depth < stack.length; ++depth) {
      const found = match(theme.root, stack, depth);
      if (found === undefined) continue;
      if (found.fontStyle !== NOT_SET) fontStyle = found.fontStyle;
      if (found.foreground !== null) foreground = found.foreground;
    }
    return { foreground, fontStyle };
  }

  // A font style as CSS declarations, [prefix] before each property's name;
  // [inherited] is what the element would otherwise take from around it.
  function fontCss(fontStyle, inherited, prefix) {
    let css = '';
    if ((fontStyle ^ inherited) & ITALIC) css += ';' + prefix + 'font-style:' + (fontStyle & ITALIC ? 'italic' : 'normal');
    if ((fontStyle ^ inherited) & BOLD) css += ';' + prefix + 'font-weight:' + (fontStyle & BOLD ? 'bold' : 'normal');
    const lines = fontStyle & (UNDERLINE | STRIKETHROUGH);
    if ((fontStyle ^ inherited) & (UNDERLINE | STRIKETHROUGH)) {
      css += ';' + prefix + 'text-decoration:' + (lines === 0 ? 'none' : [lines & UNDERLINE ? 'underline' : '',
        lines & STRIKETHROUGH ? 'line-through' : ''].filter(Boolean).join(' '));
    }
    return css;
  }

  function className(theme) {
    return typeof theme.name === 'string' && /^[\w-]+$/.test(theme.name) ? ' ' + theme.name : '';
  }

  // The styles of every kind in a read theme.
  function kindStyles(read) {
    const styles = {};
    for (const kind in STACKS) styles[kind] = styleOf(read, STACKS[kind]);
    return styles;
  }

  // The markup (the parts toHtml's markup takes) that colours the fragment as
  // [theme] does, or as [themes].light does with [themes].dark's colours as
  // CSS variables (--shiki-dark, --shiki-dark-bg, --shiki-dark-font-style
  // ...) for the site to switch to, as Shiki writes them. lineComment is
  // the comment's opening text for a line comment, where the theme gives it
  // another style than a block comment (whose opening text then ends in ";",
  // which no other kind's does).
  function markupOf(themes, name) {
    const pair = themes.light !== undefined || themes.dark !== undefined;
    const light = read(pair ? themes.light : themes, name);
    const dark = pair ? read(themes.dark, name) : null;
    const lightStyles = kindStyles(light);
    const darkStyles = pair ? kindStyles(dark) : null;
    const frameStyle = 'background-color:' + light.background + (pair ? ';--shiki-dark-bg:' + dark.background : '') +
      ';color:' + light.foreground + (pair ? ';--shiki-dark:' + dark.foreground : '');
    const classes = pair ? 'shiki shiki-themes' + className(themes.light) + className(themes.dark) :
      'shiki' + className(themes);
    const markup = {
      frame: [`<pre class="${classes}" style="${frameStyle}"><code>`, '</code></pre>'],
      frameNoPre: [`<code class="${classes}" style="${frameStyle}">`, '</code>'],
      lineNumber: [`<span style="color:${light.lineNumber}${pair ? ';--shiki-dark:' + dark.lineNumber : ''}">`,
                   '</span>'],
    };
    const open = (kind, stack) => {
      const l = stack ? styleOf(light, stack) : lightStyles[kind];
      const d = stack ? styleOf(dark || light, stack) : pair ? darkStyles[kind] : null;
      const around = INSIDE[kind];
      let css = 'color:' + l.foreground + fontCss(l.fontStyle, around ? lightStyles[around].fontStyle : 0, '');
      // The site's switch to the dark theme sets each property from its
      // variable; an unset variable leaves the property inherited.
      if (pair) {
        css += ';--shiki-dark:' + d.foreground + fontCss(d.fontStyle, around ? darkStyles[around].fontStyle : 0,
                                                         '--shiki-dark-');
      }
      return `<span style="${css}">`;
    };
    for (const kind in STACKS) markup[kind] = [open(kind), '</span>'];
    const lineComment = open('comment', LINE_COMMENT);
    if (lineComment === markup.comment[0]) return { markup, lineComment: null };
    // The block comment's text, which the fragment's line comments are then
    // found by, made unlike any other kind's.
    markup.comment[0] = markup.comment[0].replace(/">$/, ';">');
    return { markup, lineComment };
  }

  return { markupOf };
})();
