// In tests/themes/pages.mjs's beside.html: colorune.css leaves the fragments
// of highlight.js, Pygments and Prism, and a plain <pre> and <code>, exactly as
// their themes style them (every element looks the same with the sheet as
// without it); colorune's own fragment gets its box and colours, light on this
// light page whatever the reader prefers, dark where the page becomes dark and
// the reader prefers dark, and as a site's switch around it says whatever the
// reader prefers. Writes "PASS" or the problems into #verdict.
(function () {
  'use strict';
  const problems = [];
  const sheet = document.getElementById('colorune-sheet');
  const prefersDark = matchMedia('(prefers-color-scheme: dark)').matches;
  const properties = ['color', 'backgroundColor', 'fontFamily', 'fontSize', 'fontWeight', 'fontStyle', 'paddingLeft',
                      'borderTopWidth', 'borderTopColor', 'display', 'lineHeight', 'userSelect'];
  const others = ['#hljs', '#pygments', '#prism', 'p > code', 'pre.plain'];
  const elementsOf = (selector) => {
    const root = document.querySelector(selector);
    return root ? [root, ...root.querySelectorAll('*')] : [];
  };
  const looks = () => others.map((selector) => elementsOf(selector).map((element) => {
    const style = getComputedStyle(element);
    return properties.map((p) => style[p]).join('|');
  }));

  const light = { keyword: 'rgb(5, 80, 174)', background: 'rgb(246, 248, 250)' };
  const dark = { keyword: 'rgb(121, 192, 255)', background: 'rgb(22, 27, 34)' };
  function expectLook(id, want, what) {
    const code = document.querySelector('#' + id + ' code');
    const keyword = code && code.querySelector('strong.keyword');
    if (!code || !keyword) return problems.push(id + ': no fragment');
    const box = getComputedStyle(code).backgroundColor;
    if (id !== 'colorune-no-pre' && box !== want.background) problems.push(id + ' ' + what + ': its box is ' + box);
    const colour = getComputedStyle(keyword).color;
    if (colour !== want.keyword) problems.push(id + ' ' + what + ': a keyword is ' + colour);
    if (!/monospace/.test(getComputedStyle(code).fontFamily)) problems.push(id + ': not monospace');
  }

  function check() {
    const withSheet = looks();
    sheet.disabled = true;
    const without = looks();
    sheet.disabled = false;
    others.forEach((selector, i) => {
      if (withSheet[i].length === 0) problems.push(selector + ': not found');
      const changed = withSheet[i].findIndex((look, k) => look !== without[i][k]);
      if (changed >= 0) {
        problems.push(selector + ': colorune.css changes element ' + changed + ' (' +
                      elementsOf(selector)[changed].outerHTML.slice(0, 60) + '): ' + withSheet[i][changed] +
                      ' / ' + without[i][changed]);
      }
    });
    // This page says nothing of dark: colorune's fragments stay light.
    expectLook('colorune', light, 'on a light page');
    expectLook('colorune-no-pre', light, 'on a light page');
    expectLook('switched-dark', dark, 'under data-theme="dark"');
    expectLook('switched-light', light, 'under .light');
    // The page becomes dark where the reader prefers dark.
    document.documentElement.style.colorScheme = 'light dark';
    expectLook('colorune', prefersDark ? dark : light, 'on a light dark page');
    expectLook('switched-dark', dark, 'under data-theme="dark" on a light dark page');
    expectLook('switched-light', light, 'under .light on a light dark page');
    document.getElementById('verdict').textContent = problems.length === 0 ? 'PASS' : problems.join('\n');
  }
  if (sheet.sheet) check();
  else sheet.addEventListener('load', check, { once: true });
})();
