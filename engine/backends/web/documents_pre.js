// Before the program starts: the documents folder is mounted on IndexedDB and filled from it, so that
// the app finds what earlier visits stored. Without IndexedDB (missing, or refused as a private window
// may refuse it) the folder lives in memory for this visit only, after one diagnostic.
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  var inMemory = function (why) {
    console.warn('numbrook: no browser storage; the documents last for this visit only: ' + why);
  };
  FS.mkdir('/documents');
  // Emscripten's IndexedDB file system aborts the whole program when the browser has none, so that is
  // asked first.
  var idb = typeof indexedDB !== 'undefined' ? indexedDB :
    (typeof window === 'object' ? window.indexedDB || window.webkitIndexedDB : undefined);
  if (!idb) {
    inMemory('the browser has no IndexedDB');
    return;
  }
  try {
    FS.mount(IDBFS, {}, '/documents');
  } catch (e) {
    inMemory(e);
    return;
  }
  // Asks the browser not to clear the folder when it runs short of space; it may say no.
  if (typeof navigator !== 'undefined' && navigator.storage && navigator.storage.persist)
    navigator.storage.persist().catch(function () {});
  addRunDependency('numbrook-documents');
  FS.syncfs(true, function (error) {
    if (error) {
      // Refused: the folder is unmounted to plain memory, so that no later write tries the store again.
      FS.unmount('/documents');
      inMemory(error && error.message ? error.message : error);
    }
    removeRunDependency('numbrook-documents');
  });
});
