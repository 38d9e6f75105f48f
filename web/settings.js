// The page's options kept across visits (in the browser's storage) and in the
// page's address (its fragment, #lineNumbers=1&tabWidth=8...), so that a link
// opens the page with the same options; the address wins over what is stored.
// Only the options: never the source.
var coloruneSettings = (function () {
  'use strict';
  const kStorageKey = 'colorune-page-settings';

  function stored() {
    try {
      const values = JSON.parse(localStorage.getItem(kStorageKey));
      return values && typeof values === 'object' ? values : {};
    } catch (error) {
      return {};  // no storage here, or not ours
    }
  }

  return {
    // The values kept, by name (each a string), the address's over the
    // stored ones.
    restore() {
      const values = stored();
      for (const [name, value] of new URLSearchParams(location.hash.slice(1))) values[name] = value;
      return values;
    },
    // Keeps [values] ({name: string}), and puts them in the address.
    keep(values) {
      try {
        localStorage.setItem(kStorageKey, JSON.stringify(values));
      } catch (error) {
        // kept in the address all the same
      }
      history.replaceState(null, '', '#' + new URLSearchParams(values));
    },
  };
})();
