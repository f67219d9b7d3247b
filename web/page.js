// The page around the app: it checks that the browser can run it, loads the program with a progress bar
// that counts the bytes, and registers the service worker that keeps the site for offline use.
(function () {
  'use strict';
  var files = JSON.parse(document.getElementById('numbrook-files').textContent);
  var loading = document.getElementById('loading');
  var bar = document.getElementById('loading-bar');
  var loadingName = document.getElementById('loading-name');

  // In place of the progress bar, for good: a sentence says why the app cannot start.
  function stop(sentence) {
    var message = document.createElement('p');
    message.id = 'stopped';
    message.textContent = sentence;
    loading.replaceWith(message);
    if (loadingName)
      loadingName.remove();
  }

  // SDL draws with WebGL, or without it on a plain canvas, slower but the same. The plain canvas is asked
  // first: a WebGL context made only to ask would hold the graphics processor's memory for nothing.
  function canDraw() {
    try {
      var canvas = document.createElement('canvas');
      return !!(canvas.getContext('2d') || canvas.getContext('webgl'));
    } catch (e) {
      return false;
    }
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    stop('Numbrook cannot run in this browser: it has no WebAssembly. Please open it in an up-to-date browser.');
    return;
  }
  // The program throws and catches WebAssembly's own exceptions: a function of one try and catch_all,
  // which an older WebAssembly does not take.
  var tryCatch = [0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 3, 2, 1, 0, 10, 8, 1, 6, 0, 6, 64, 25, 11, 11];
  if (typeof WebAssembly.validate === 'function' && !WebAssembly.validate(new Uint8Array(tryCatch))) {
    stop('Numbrook cannot run in this browser: its WebAssembly is too old. Please open it in an up-to-date browser.');
    return;
  }
  if (!canDraw()) {
    stop('Numbrook cannot run in this browser: it has no WebGL and cannot draw on a canvas. Please open it in ' +
      'an up-to-date browser.');
    return;
  }

  // The bytes of the program, its wasm and its data, as they arrive.
  var loaded = {};
  var total = 0;
  Object.keys(files.sizes).forEach(function (name) { total += files.sizes[name]; });
  function progress(name, bytes) {
    loaded[name] = Math.min(bytes, files.sizes[name]);
    var sum = 0;
    Object.keys(loaded).forEach(function (n) { sum += loaded[n]; });
    var percent = Math.floor(100 * sum / total);
    if (String(percent) === loading.getAttribute('aria-valuenow'))
      return;
    loading.setAttribute('aria-valuenow', String(percent));
    bar.style.width = percent + '%';
  }

  // A response whose body is counted as it is read.
  function counted(response, name) {
    if (!response.body || typeof ReadableStream === 'undefined')
      return response;
    var reader = response.body.getReader();
    var bytes = 0;
    var body = new ReadableStream({
      pull: function (controller) {
        return reader.read().then(function (step) {
          if (step.done) {
            controller.close();
            return;
          }
          bytes += step.value.length;
          progress(name, bytes);
          controller.enqueue(step.value);
        });
      },
      cancel: function (reason) { return reader.cancel(reason); },
    });
    return new Response(body, { status: response.status, headers: { 'Content-Type': 'application/wasm' } });
  }

  var failed = false;
  function loadFailed(what) {
    if (failed)
      return;
    failed = true;
    console.warn('numbrook: ' + what);
    stop('Numbrook could not be loaded. Check the connection, then open it again.');
  }

  // SDL cancels every touch it takes on the canvas, which would also stop two fingers from zooming the
  // page. Only the end of a touch stays cancelled, which is what keeps a tap from also arriving as a mouse
  // click; one finger still cannot scroll the page (touch-action), so the start and moves need not be.
  var canvas = document.getElementById('canvas');
  var listen = canvas.addEventListener;
  var unlisten = canvas.removeEventListener;
  // SDL registers its handlers again when it makes its window again, removing the old ones first.
  var wrapped = new WeakMap();
  var kept = function (type) { return type === 'touchstart' || type === 'touchmove'; };
  canvas.addEventListener = function (type, listener, options) {
    if (kept(type) && typeof listener === 'function') {
      if (!wrapped.has(listener)) {
        var handler = listener;
        wrapped.set(listener, function (event) {
          Object.defineProperty(event, 'preventDefault', { value: function () {}, configurable: true });
          return handler.call(this, event);
        });
      }
      listener = wrapped.get(listener);
    }
    return listen.call(this, type, listener, options);
  };
  canvas.removeEventListener = function (type, listener, options) {
    return unlisten.call(this, type, kept(type) && wrapped.has(listener) ? wrapped.get(listener) : listener, options);
  };

  // A phone on its side shows a picture over the app (index.html's style, with this same query): keys wait
  // with the touches, so that nothing is answered unseen.
  var sideways = window.matchMedia('(orientation: landscape) and (max-height: 540px) and (pointer: coarse)');
  ['keydown', 'keyup', 'keypress'].forEach(function (type) {
    window.addEventListener(type, function (event) {
      if (sideways.matches)
        event.stopImmediatePropagation();
    }, true);
  });

  // What the program is given before it runs: its compiled wasm, and its data package with the pictures in
  // it already decoding. All of it is asked for at once, not one after another.
  var program = null;
  var packageData = null;
  var pictures = { images: {}, decoding: {}, early: {} };

  function fetchCounted(name) {
    return fetch(files.names[name], { credentials: 'same-origin' }).then(function (response) {
      if (!response.ok)
        throw new Error(name + ' answered ' + response.status);
      return counted(response, name);
    });
  }

  // One SVG picture decoded by the browser from its bytes, the program's way too (pictures_pre.js); the
  // promise settles when it is decoded or has failed.
  pictures.decode = function (path, bytes) {
    var url = URL.createObjectURL(new Blob([bytes], { type: 'image/svg+xml' }));
    var image = new Image();
    image.src = url;
    return image.decode().then(function () {
      pictures.images[path] = image;
    }, function (e) {
      console.warn('numbrook: the picture ' + path + ' could not be decoded: ' + e);
    }).then(function () { URL.revokeObjectURL(url); });
  };

  // The SVG pictures, straight from the package's bytes (where web_site.py found each), while the wasm is
  // still on its way; the program's own decoding waits for these.
  function decodePictures(buffer) {
    Object.keys(files.pictures || {}).forEach(function (path) {
      var span = files.pictures[path];
      pictures.early[path] = pictures.decode(path, new Uint8Array(buffer, span[0], span[1] - span[0]));
    });
  }

  // The app's console lines go to the browser console as they are, one line a call.
  window.Module = {
    canvas: canvas,
    numbrookPictures: pictures,
    print: function (line) { console.log(line); },
    printErr: function (line) { console.warn(line); },
    locateFile: function (path) { return files.names[path] || path; },
    // The package the page fetched, handed over once.
    getPreloadedPackage: function () {
      var buffer = packageData;
      packageData = null;
      return buffer;
    },
    instantiateWasm: function (imports, receive) {
      program.then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) {
          progress('numbrook.wasm', files.sizes['numbrook.wasm']);
          receive(instance, module);
        });
      }).catch(function (e) { loadFailed('the program could not be loaded: ' + e); });
      return {};
    },
    onAbort: function (what) { loadFailed('the program stopped: ' + what); },
    onRuntimeInitialized: function () {
      progress('numbrook.data', files.sizes['numbrook.data']);
      loading.remove();
      if (loadingName)
        loadingName.remove();
      keepOffline();
    },
  };

  function start() {
    // The program's script too comes now, to be run once the package is here.
    var early = document.createElement('link');
    early.rel = 'preload';
    early.as = 'script';
    early.href = files.names['numbrook.js'];
    document.head.appendChild(early);
    // Compiled as it arrives, and counted.
    program = fetchCounted('numbrook.wasm').then(function (body) {
      if (WebAssembly.compileStreaming)
        return WebAssembly.compileStreaming(body);
      return body.arrayBuffer().then(function (buffer) { return WebAssembly.compile(buffer); });
    });
    program.catch(function () {});
    // The program's script runs once the package is here, since its loader takes the package as it starts.
    fetchCounted('numbrook.data').then(function (body) { return body.arrayBuffer(); }).then(function (buffer) {
      packageData = buffer;
      decodePictures(buffer);
      var script = document.createElement('script');
      script.src = files.names['numbrook.js'];
      script.async = true;
      script.onload = function () { progress('numbrook.js', files.sizes['numbrook.js']); };
      script.onerror = function () { loadFailed(files.names['numbrook.js'] + ' could not be loaded'); };
      document.body.appendChild(script);
    }).catch(function (e) { loadFailed('the data could not be loaded: ' + e); });
  }

  // A launch is the moment to take up a build that arrived meanwhile: nothing runs yet. The waiting
  // worker takes over if this is the app's only page, and the page starts again under it; with other
  // pages of the app open, this one starts the build they run.
  function launch() {
    var sw = navigator.serviceWorker;
    if (!sw || !sw.controller)
      return start();
    sw.getRegistration().then(function (registration) {
      if (!registration || !registration.waiting)
        return start();
      var started = false;
      var go = function () {
        if (started)
          return;
        started = true;
        sw.removeEventListener('controllerchange', restart);
        start();
      };
      var restart = function () {
        if (!started) {
          started = true;
          location.reload();
        }
      };
      sw.addEventListener('controllerchange', restart);
      sw.addEventListener('message', function (event) {
        if (event.data && event.data.type === 'stay')
          go();
      });
      registration.waiting.postMessage({ type: 'launch' });
      setTimeout(go, 5000);
    }).catch(start);
  }
  // After the loading page's first paint: its name and bar show at once, ahead of the downloads. A page
  // opened in the background paints no frame, and starts a little later all the same.
  var launched = false;
  function launchOnce() {
    if (!launched) {
      launched = true;
      launch();
    }
  }
  if (window.requestAnimationFrame)
    window.requestAnimationFrame(function () { setTimeout(launchOnce, 0); });
  setTimeout(launchOnce, 100);

  // After the start, when everything the launch needed is in the browser's cache: the worker keeps it
  // from there, not from a second download. What the page fetched before the worker controlled it (all of
  // a first visit) is named to the worker; what it fetches later passes through the worker.
  function keepOffline() {
    if (!('serviceWorker' in navigator))
      return;
    navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).then(function (registration) {
      // An installed app may stay open for days: it looks for a new build whenever it is shown again.
      document.addEventListener('visibilitychange', function () {
        if (document.visibilityState === 'visible')
          registration.update().catch(function () {});
      });
      return navigator.serviceWorker.ready;
    }).then(function (registration) {
      var urls = performance.getEntriesByType('resource').map(function (e) { return e.name; })
        .filter(function (u) { return u.indexOf(location.origin + '/') === 0; });
      registration.active.postMessage({ type: 'keep', urls: urls });
    }).catch(function (e) { console.warn('numbrook: no offline copy of the site: ' + e); });
  }
})();
