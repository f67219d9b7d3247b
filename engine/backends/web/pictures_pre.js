// The page (page.js) decodes the SVG pictures from the data package as it arrives (`early`), with the
// decoder it lends the program (`decode`); a picture it has not begun is decoded here, from the file
// system. The program waits for them all (numbrook_pictures_decode) before its first frame.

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
      if (FS.isDir(FS.stat(path).mode))
        walk(path);
      else if (pictures.early[path])
        waits.push(pictures.early[path]);
      else if (/\.svg$/.test(name))
        waits.push(pictures.decode(path, FS.readFile(path)));
    });
  };
  walk(dir);
  return (pictures.decoding[dir] = Promise.all(waits));
};
