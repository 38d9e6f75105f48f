// The converter as the page sees it: a global colorune with
//   colorune.ready                  a Promise that resolves (to colorune) once it can convert;
//   colorune.convert(bytes, options) the fragment's bytes (a Uint8Array) for the
//                                    source bytes (a Uint8Array), exactly what the
//                                    program writes for them;
//   colorune.startWorker(main)       a Worker that runs this script, with the
//                                    WebAssembly compiled here, and then
//                                    main(colorune) (a function that uses no
//                                    names from around it: its text is what
//                                    the Worker gets).
// options: those of the npm package: tabWidth (-t, 1 to 99, default 4), markup
// (-c: 'colorune', 'hljs', 'pygments' or 'prism', default 'colorune') and the
// flags (lineNumbers for -l ...), whose names and bits the module gives from
// the library's table of options; any left out is off.
// This closes the function that web/script_start.js opens.
return (function () {
  'use strict';
  let module = null;
  let flags = null;  // { lineNumbers: 1, ... }
  const api = {};
  const markups = new Map();  // a markup built in, by name: made once, kept

  // The module's copy of the markup built in under [name].
  function markupNamed(name) {
    if (!markups.has(name)) {
      const bytes = new TextEncoder().encode(name + '\0');
      const cells = module._malloc(bytes.length + 4);
      if (cells === 0) throw new Error('colorune.convert: out of memory');
      module.HEAPU8.set(bytes, cells + 4);
      const status = module._colorune_markup_new(cells + 4, cells);
      const markup = module.HEAPU32[cells >> 2];
      module._free(cells);
      if (status !== 0) throw new RangeError('colorune.convert: no markup is called ' + name);
      markups.set(name, markup);
    }
    return markups.get(name);
  }

  // In a Worker the Module handed over is instantiated, not compiled again.
  const settings = compiled ? {
    instantiateWasm: (imports, receive) => {
      globalThis.WebAssembly.instantiate(compiled, imports).then(receive);
      return {};
    },
  } : {};
  api.ready = createColoruneModule(settings).then(function (instance) {
    module = instance;
    const json = instance._colorune_js_option_flags();
    flags = JSON.parse(new TextDecoder().decode(instance.HEAPU8.subarray(json, instance.HEAPU8.indexOf(0, json))));
    return api;
  });

  api.convert = function (bytes, options) {
    if (module === null) throw new Error('colorune.convert: not ready yet (wait for colorune.ready)');
    if (!(bytes instanceof Uint8Array)) throw new TypeError('colorune.convert: the source must be a Uint8Array');
    const o = Object.assign({ tabWidth: 4, markup: 'colorune' }, options);
    const markup = markupNamed(o.markup);
    if (!Number.isInteger(o.tabWidth) || o.tabWidth < 1 || o.tabWidth > 99) {
      throw new RangeError('colorune.convert: tabWidth must be a whole number from 1 to 99, not ' + o.tabWidth);
    }
    let bits = 0;
    for (const name in flags) bits |= o[name] ? flags[name] : 0;
    // The source, then two cells for colorune_to_html's results: the fragment and its length.
    const cells = (bytes.length + 3) & ~3;
    const input = module._malloc(cells + 8);
    if (input === 0) throw new Error('colorune.convert: out of memory');
    module.HEAPU8.set(bytes, input);
    const status = module._colorune_to_html_markup(input, bytes.length, bits, o.tabWidth, markup, input + cells,
                                                   input + cells + 4);
    // The memory may have grown during the call: take the views anew.
    const output = module.HEAPU32[(input + cells) >> 2];
    const size = module.HEAPU32[(input + cells + 4) >> 2];
    module._free(input);
    if (status !== 0) throw new Error('colorune.convert: out of memory');
    const fragment = module.HEAPU8.slice(output, output + size);
    module._colorune_free(output);
    return fragment;
  };

  api.startWorker = function (main) {
    if (module === null) throw new Error('colorune.startWorker: not ready yet (wait for colorune.ready)');
    const text = 'self.onmessage = function (event) {\n' +
      '  self.onmessage = null;\n' +
      '  (' + main + ')((' + coloruneScript + ')(event.data));\n' +
      '};\n';
    const url = URL.createObjectURL(new Blob([text], { type: 'text/javascript' }));
    const worker = new Worker(url);
    URL.revokeObjectURL(url);
    worker.postMessage(compiled || compiledHere);
    return worker;
  };

  return api;
})();
})();
