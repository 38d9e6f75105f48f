// colorune.js is one function, called as it loads (web/api.js closes it), so
// that the page can start the same script in a Worker from the function's own
// text: a page opened from disk may make a Worker from a Blob, never from a
// file.
var colorune = (function coloruneScript(compiled) {
// compiled: the WebAssembly.Module, when the script runs in a Worker that was
// handed it (colorune.startWorker). Where the script loads in the page, the
// glue below compiles the WebAssembly itself with WebAssembly.instantiate; this
// name keeps the Module it compiles, for the Workers.
let compiledHere = null;
const WebAssembly = Object.create(globalThis.WebAssembly, {
  instantiate: {
    value: (binary, imports) => globalThis.WebAssembly.instantiate(binary, imports).then((result) => {
      compiledHere = result.module;
      return result;
    }),
  },
});
