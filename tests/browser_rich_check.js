// Checks the rich page (examples/build_example.sh) in the browser that renders
// it, in the colour scheme the browser prefers, and writes the verdict into
// #verdict: "PASS", or one line for each problem. Every class of -f has a colour
// of its own, at least 4.5:1 against its box; Prism's elements of the same
// names keep the text's colour.
(function () {
  const problems = [];
  const channels = (color) => color.match(/[\d.]+/g).slice(0, 3).map(Number);
  const luminance = (color) => {
    const [r, g, b] = channels(color).map((c) => {
      const s = c / 255;
      return s <= 0.03928 ? s / 12.92 : Math.pow((s + 0.055) / 1.055, 2.4);
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const contrast = (a, b) => {
    const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (light + 0.05) / (dark + 0.05);
  };
  const seen = new Set();
  for (const name of ['type', 'constant', 'number', 'function', 'operator', 'escape', 'keyword', 'string']) {
    const element = document.querySelector('pre:not(#prism) .' + name);
    if (!element) {
      problems.push('no .' + name + ' element');
      continue;
    }
    const color = getComputedStyle(element).color;
    const box = getComputedStyle(element.closest('code')).backgroundColor;
    const ratio = contrast(color, box);
    if (ratio < 4.5) problems.push('.' + name + ': ' + color + ' on ' + box + ' is ' + ratio.toFixed(2) + ':1');
    if (seen.has(color)) problems.push('.' + name + ' shares its colour ' + color);
    seen.add(color);
  }
  const prism = document.querySelector('#prism > code');
  for (const element of prism.querySelectorAll('.token')) {
    if (getComputedStyle(element).color !== getComputedStyle(prism).color) {
      problems.push('the sheet colours Prism\'s ' + element.className);
    }
  }
  document.getElementById('verdict').textContent = problems.length === 0 ? 'PASS' : problems.join(' | ');
})();
