// Before the program starts: the page decodes the SVG pictures from the data package as it arrives
// (`early`); else, as soon as the package is in the file system, the browser begins to decode them here,
// while the program itself is still loading. The program waits for the same decoding
// (numbrook_pictures_decode) before its first frame.
Module['numbrookPictures'] = Module['numbrookPictures'] || { images: {}, decoding: {}, early: {} };

// Decodes every SVG file under `dir`, once; the promise settles when all are decoded or have failed.
Module['numbrookDecodePictures'] = function (dir) {
  var pictures = Module['numbrookPictures'];
  if (pictures.decoding[dir])
    return pictures.decoding[dir];
  var waits = [];
  var walk = function (folder) {
    var names;
    try { names = FS.readdir(folder); } catch (e) { return; }
    names.forEach(function (name) {
      if (name === '.' || name === '..')
        return;
      var path = folder + '/' + name;
      if (FS.isDir(FS.stat(path).mode)) {
        walk(path);
      } else if (pictures.early[path]) {
        waits.push(pictures.early[path]);
      } else if (/\.svg$/.test(name)) {
        var image = new Image();
        var url = URL.createObjectURL(new Blob([FS.readFile(path)], { type: 'image/svg+xml' }));
        image.src = url;
        waits.push(image.decode().then(function () {
          pictures.images[path] = image;
        }, function (e) {
          console.warn('numbrook: the picture ' + path + ' could not be decoded: ' + e);
        }).then(function () { URL.revokeObjectURL(url); }));
      }
    });
  };
  walk(dir);
  return (pictures.decoding[dir] = Promise.all(waits));
};

(function () {
  var before = Module['monitorRunDependencies'];
  var started = false;
  Module['monitorRunDependencies'] = function (left) {
    if (before)
      before(left);
    // The package writes all its files in one go, removing a dependency for each: once the shipped
    // question file is there, the rest follows in the same task.
    if (started || !FS.analyzePath('/resources/p1maths.json').exists)
      return;
    started = true;
    Promise.resolve().then(function () { Module['numbrookDecodePictures']('/resources'); });
  };
})();
