// Before the program starts: the documents folder is mounted on IndexedDB and filled from it, so that
// the app finds what earlier visits stored. Without IndexedDB (a private window may refuse it) the
// folder lives in memory for this visit only.
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  FS.mkdir('/documents');
  try {
    FS.mount(IDBFS, {}, '/documents');
  } catch (e) {
    console.warn('numbrook: no browser storage; the documents last for this visit only: ' + e);
    return;
  }
  // Asks the browser not to clear the folder when it runs short of space; it may say no.
  if (typeof navigator !== 'undefined' && navigator.storage && navigator.storage.persist)
    navigator.storage.persist().catch(function () {});
  addRunDependency('numbrook-documents');
  FS.syncfs(true, function (error) {
    if (error)
      console.warn('numbrook: the stored documents could not be read: ' + error);
    removeRunDependency('numbrook-documents');
  });
});
