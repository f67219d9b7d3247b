// The page's side of the browser build: requests on the Fetch API, the documents folder kept in
// IndexedDB, the site's fonts fetched and its SVG pictures drawn, reading aloud by the browser's speech
// synthesis, the canvas fitted to the window, and waking the main loop on input.
mergeInto(LibraryManager.library, {
  $numbrookWeb: {
    requests: {},
    syncing: null,
  },

  // Streams the body so that one past the cap is dropped without being held whole. Outcomes follow
  // HttpOutcome: 0 failed, 1 answered, 2 too large. A request is aborted when no answer has begun within
  // answerMs, when fewer than stallBytesPerSecond arrive on average over stallMs, or after wholeMs in
  // all. A test may shorten the three through window.numbrookTestTimeouts before the page loads.
  numbrook_fetch_start__deps: ['$numbrookWeb', 'malloc', 'free'],
  numbrook_fetch_start: function (id, urlPtr, maxBytes, answerMs, stallMs, stallBytesPerSecond, wholeMs) {
    var url = UTF8ToString(urlPtr);
    var shorter = typeof window !== 'undefined' && window['numbrookTestTimeouts'];
    if (shorter) {
      answerMs = shorter['answerMs'] || answerMs;
      stallMs = shorter['stallMs'] || stallMs;
      wholeMs = shorter['wholeMs'] || wholeMs;
    }
    var controller = typeof AbortController !== 'undefined' ? new AbortController() : null;
    var request = {
      timers: [],
      stopTimers: function () {
        request.timers.forEach(function (t) { clearTimeout(t); clearInterval(t); });
        request.timers = [];
      },
      abort: function () { if (controller) controller.abort(); },
    };
    numbrookWeb.requests[id] = request;
    var done = function (outcome, status, bytes, error) {
      if (!(id in numbrookWeb.requests))
        return;
      delete numbrookWeb.requests[id];
      request.stopTimers();
      var body = 0, size = bytes ? bytes.length : 0;
      if (size > 0) {
        body = _malloc(size);
        HEAPU8.set(bytes, body);
      }
      var errLen = lengthBytesUTF8(error || '') + 1;
      var err = _malloc(errLen);
      stringToUTF8(error || '', err, errLen);
      try {
        Module['_numbrook_fetch_done'](id, outcome, status, body, size, err);
      } finally {
        if (body)
          _free(body);
        _free(err);
      }
    };
    // Gives up with `why`: the answer so far is dropped and the request fails.
    var giveUp = function (why) {
      if (!(id in numbrookWeb.requests))
        return;
      request.abort();
      done(0, 0, null, why);
    };
    var total = 0, answered = false;
    request.timers.push(setTimeout(function () {
      if (!answered)
        giveUp('no answer within ' + answerMs + ' ms');
    }, answerMs));
    request.timers.push(setTimeout(function () {
      giveUp('the request took longer than ' + wholeMs + ' ms');
    }, wholeMs));
    // The stall check: the bytes of the last stallMs, counted from the answer's start, sampled each second.
    var watchStall = function () {
      var samples = [{ at: Date.now(), total: 0 }];
      var step = Math.min(1000, stallMs);
      request.timers.push(setInterval(function () {
        var now = Date.now();
        samples.push({ at: now, total: total });
        while (samples.length > 1 && now - samples[1].at >= stallMs)
          samples.shift();
        var oldest = samples[0];
        if (now - oldest.at >= stallMs && (total - oldest.total) * 1000 < stallBytesPerSecond * (now - oldest.at))
          giveUp('fewer than ' + stallBytesPerSecond + ' bytes a second for ' + stallMs + ' ms');
      }, step));
    };
    var init = { method: 'GET' };
    if (controller)
      init.signal = controller.signal;
    fetch(url, init).then(function (response) {
      answered = true;
      if (!(id in numbrookWeb.requests))
        return;
      watchStall();
      var status = response.status;
      var declared = Number(response.headers.get('Content-Length'));
      if (declared > maxBytes) {
        request.abort();
        done(2, status, null, '');
        return;
      }
      if (!response.body) {
        return response.arrayBuffer().then(function (buffer) {
          if (buffer.byteLength > maxBytes)
            done(2, status, null, '');
          else
            done(1, status, new Uint8Array(buffer), '');
        });
      }
      var reader = response.body.getReader();
      var chunks = [];
      var pump = function () {
        return reader.read().then(function (step) {
          if (!(id in numbrookWeb.requests)) {
            reader.cancel().catch(function () {});
            return;
          }
          if (step.done) {
            var bytes = new Uint8Array(total), at = 0;
            chunks.forEach(function (c) { bytes.set(c, at); at += c.length; });
            done(1, status, bytes, '');
            return;
          }
          total += step.value.length;
          if (total > maxBytes) {
            chunks = [];
            reader.cancel().catch(function () {});
            done(2, status, null, '');
            return;
          }
          chunks.push(step.value);
          return pump();
        });
      };
      return pump();
    }).catch(function (e) {
      done(0, 0, null, String(e && e.message ? e.message : e));
    });
  },

  numbrook_fetch_abandon__deps: ['$numbrookWeb'],
  numbrook_fetch_abandon: function (id) {
    var request = numbrookWeb.requests[id];
    delete numbrookWeb.requests[id];
    if (request) {
      request.stopTimers();
      request.abort();
    }
  },

  // Writes the in-memory file system through to IndexedDB. One sync at a time: each waits for the
  // one before, so a later write is never overtaken by an earlier one.
  numbrook_documents_persist__deps: ['$numbrookWeb'],
  numbrook_documents_persist: function (id) {
    numbrookWeb.syncing = (numbrookWeb.syncing || Promise.resolve()).then(function () {
      return new Promise(function (resolve) {
        FS.syncfs(false, function (error) {
          if (error)
            console.warn('numbrook: the documents could not be stored: ' + error);
          Module['_numbrook_documents_persisted'](id, error ? 0 : 1);
          resolve();
        });
      });
    });
  },

  // A file of the site, fetched into the in-memory file system (a font a text needs).
  // The page's locateFile gives the name the site serves it under (its content name). A second request
  // for a path on its way waits for the first.
  numbrook_page_fetch_file__deps: ['$numbrookWeb'],
  numbrook_page_fetch_file: function (addressPtr, pathPtr, id) {
    var path = UTF8ToString(pathPtr), address = UTF8ToString(addressPtr);
    var finish = function (written) { Module['_numbrook_page_file_fetched'](id, written ? 1 : 0); };
    var files = numbrookWeb.files || (numbrookWeb.files = {});
    if (files[path]) {
      files[path].then(finish);
      return;
    }
    if (Module['locateFile'])
      address = Module['locateFile'](address, '');
    var fetched = '';
    files[path] = fetch(address).then(function (response) {
      if (!response.ok)
        throw new Error('status ' + response.status);
      fetched = response.url;
      return response.arrayBuffer();
    }).then(function (buffer) {
      // The site's service worker keeps it for offline visits, also when it was fetched before the
      // worker controlled the page.
      if (typeof navigator !== 'undefined' && navigator.serviceWorker)
        navigator.serviceWorker.ready.then(function (registration) {
          if (registration.active)
            registration.active.postMessage({ 'type': 'keep', 'urls': [fetched] });
        });
      FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
      FS.writeFile(path, new Uint8Array(buffer));
      return true;
    }).catch(function (e) {
      console.warn('numbrook: ' + address + ' could not be fetched: ' + (e && e.message ? e.message : e));
      return false;
    }).then(function (written) {
      // Settled: a later request (after a failure) tries again.
      delete files[path];
      return written;
    });
    files[path].then(finish);
  },

  // The SVG pictures under a folder, decoded by the browser once (the page has begun most of them while
  // the program loaded; pictures_pre.js); each is drawn later at the size asked for, on a canvas of the
  // page's own.
  numbrook_pictures_decode: function (dirPtr, id) {
    Module['numbrookDecodePictures'](UTF8ToString(dirPtr)).then(function () {
      Module['_numbrook_pictures_decoded'](id);
    });
  },

  // A decoded picture drawn at width × height on the page's own canvas, which the caller lets go of;
  // null when it was not decoded. `read` asks for a canvas whose pixels are read back often.
  $numbrookDrawPicture: function (path, width, height, read) {
    var pictures = Module['numbrookPictures'];
    var image = pictures.images[path];
    if (!image)
      return null;
    var key = read ? 'readCanvas' : 'canvas';
    var canvas = pictures[key] || (pictures[key] = document.createElement('canvas'));
    canvas.width = width;
    canvas.height = height;
    var context = canvas.getContext('2d', { willReadFrequently: read });
    context.clearRect(0, 0, width, height);
    context.drawImage(image, 0, 0, width, height);
    return canvas;
  },

  // Draws a decoded picture at width × height into `pixels` (RGBA, a row of width × 4 bytes); 0 when
  // it was not decoded.
  numbrook_picture_rasterise__deps: ['$numbrookDrawPicture'],
  numbrook_picture_rasterise: function (pathPtr, width, height, pixels) {
    var canvas = numbrookDrawPicture(UTF8ToString(pathPtr), width, height, true);
    if (!canvas)
      return 0;
    HEAPU8.set(canvas.getContext('2d').getImageData(0, 0, width, height).data, pixels);
    // The canvas is kept, its pixels let go.
    canvas.width = canvas.height = 1;
    return 1;
  },

  // The same, into the texture bound to the WebGL context: the browser takes the canvas over itself,
  // with its alpha as straight as getImageData's. A test compares the two ways through
  // window.numbrookTestPicturesThroughMemory.
  numbrook_picture_upload__deps: ['$numbrookDrawPicture'],
  numbrook_picture_upload: function (pathPtr, width, height) {
    if (typeof GLctx === 'undefined' || !GLctx || window['numbrookTestPicturesThroughMemory'])
      return 0;
    var canvas = numbrookDrawPicture(UTF8ToString(pathPtr), width, height, false);
    if (!canvas)
      return 0;
    GLctx.pixelStorei(GLctx.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    GLctx.texSubImage2D(GLctx.TEXTURE_2D, 0, 0, 0, GLctx.RGBA, GLctx.UNSIGNED_BYTE, canvas);
    canvas.width = canvas.height = 1;
    return GLctx.getError() === GLctx.NO_ERROR ? 1 : 0;
  },

  numbrook_page_facts: function (width, height, ratio, touchPoints) {
    // The layout viewport, the screen the page has: a pinch zoom changes only the visual viewport.
    setValue(width, document.documentElement.clientWidth || window.innerWidth, 'double');
    setValue(height, document.documentElement.clientHeight || window.innerHeight, 'double');
    setValue(ratio, window.devicePixelRatio || 1, 'double');
    setValue(touchPoints, navigator.maxTouchPoints || 0, 'i32');
  },

  // 0: user agent, 1: language, 2: query string, 3: origin. The caller frees the copy.
  numbrook_page_string__deps: ['malloc'],
  numbrook_page_string: function (which) {
    var text = [navigator.userAgent, navigator.language || '', location.search, location.origin][which] || '';
    var size = lengthBytesUTF8(text) + 1;
    var copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
  },

  // The canvas keeps the screen it was made for; on resize and rotation the page scales it to fit the
  // window, centred, and the bands around it take the app's background colour.
  numbrook_page_fit: function () {
    var canvas = Module['canvas'];
    var fit = function () {
      var w = document.documentElement.clientWidth || window.innerWidth;
      var h = document.documentElement.clientHeight || window.innerHeight;
      var scale = Math.min(w / canvas.width, h / canvas.height);
      var cw = canvas.width * scale, ch = canvas.height * scale;
      canvas.style.width = cw + 'px';
      canvas.style.height = ch + 'px';
      canvas.style.left = (w - cw) / 2 + 'px';
      canvas.style.top = (h - ch) / 2 + 'px';
    };
    window.addEventListener('resize', fit);
    window.addEventListener('orientationchange', fit);
    fit();
  },

  // Reading aloud by the browser's speech synthesis. One utterance at a time: `current` is the one under
  // way, and the events of one cut short (which some browsers send after the next has begun) are ignored.
  $numbrookSpeech: {
    current: null,
    listening: false,
    // Of the utterance under way: whether it has started, and the byte of its UTF-8 text where the word
    // now said begins (-1 before the first boundary).
    started: false,
    position: -1,
    watchdog: null,
  },

  // The voice to read with: the browser's default when it is English, else American English, else any
  // English; null leaves the choice to the browser, by the utterance's language.
  $numbrookEnglishVoice: function (voices) {
    var lang = function (v) { return String(v.lang || '').replace('_', '-').toLowerCase(); };
    var en = voices.filter(function (v) { return lang(v) === 'en' || lang(v).indexOf('en-') === 0; });
    return en.filter(function (v) { return v.default; })[0] || en.filter(function (v) { return lang(v) === 'en-us'; })[0] ||
      en[0] || null;
  },

  numbrook_speech_available__deps: ['$numbrookSpeech'],
  numbrook_speech_available: function () {
    var synth = typeof window !== 'undefined' ? window.speechSynthesis : undefined;
    if (!synth || typeof SpeechSynthesisUtterance === 'undefined')
      return 0;
    if (!numbrookSpeech.listening && synth.addEventListener) {
      numbrookSpeech.listening = true;
      // Asking for the voices starts their loading where the browser loads them late.
      synth.addEventListener('voiceschanged', function () {
        Module['_numbrook_speech_voices'](synth.getVoices().length);
      });
      synth.getVoices();
    }
    return 1;
  },

  // A browser with no voice (Firefox without speech-dispatcher) takes the utterance and never starts it,
  // nor says why: one that has not started this long after speak(), with no voice listed, cannot speak.
  $numbrookSpeechStartLimitMs: 3000,

  numbrook_speech_speak__deps: ['$numbrookSpeech', '$numbrookEnglishVoice', '$numbrookSpeechStartLimitMs', 'malloc', 'free'],
  numbrook_speech_speak: function (textPtr) {
    var synth = window.speechSynthesis;
    numbrookSpeech.current = null;
    clearTimeout(numbrookSpeech.watchdog);
    synth.cancel();
    var text = UTF8ToString(textPtr);
    var utterance = new SpeechSynthesisUtterance(text);
    var voices = Array.prototype.slice.call(synth.getVoices() || []);
    var voice = numbrookEnglishVoice(voices);
    if (voice)
      utterance.voice = voice;
    utterance.lang = voice ? voice.lang : 'en-US';
    var spokenAt = performance.now();
    numbrookSpeech.started = false;
    numbrookSpeech.position = -1;
    var ended = function (problem) {
      if (numbrookSpeech.current !== utterance)
        return;
      numbrookSpeech.current = null;
      numbrookSpeech.started = false;
      numbrookSpeech.position = -1;
      clearTimeout(numbrookSpeech.watchdog);
      var size = lengthBytesUTF8(problem) + 1;
      var copy = _malloc(size);
      stringToUTF8(problem, copy, size);
      try {
        Module['_numbrook_speech_ended'](copy);
      } finally {
        _free(copy);
      }
    };
    utterance.onstart = function () {
      if (numbrookSpeech.current !== utterance)
        return;
      numbrookSpeech.started = true;
      clearTimeout(numbrookSpeech.watchdog);
      Module['_numbrook_speech_started']();
    };
    // Where the reading is: charIndex counts UTF-16 units, the app counts bytes of UTF-8.
    utterance.onboundary = function (e) {
      if (numbrookSpeech.current !== utterance || !e || typeof e.charIndex !== 'number')
        return;
      numbrookSpeech.started = true;
      numbrookSpeech.position = lengthBytesUTF8(text.slice(0, e.charIndex));
    };
    utterance.onend = function () { ended(''); };
    utterance.onerror = function (e) {
      var error = e && e.error ? String(e.error) : '';
      // Cut short by a cancel: ended, not failed.
      if (error === 'interrupted' || error === 'canceled') {
        ended('');
        return;
      }
      // With no code, what is known: how far it got, by which voice, after how long.
      if (!error)
        error = 'an error with no code, ' + (numbrookSpeech.started ? 'after it had started' : 'before it started') +
          ', ' + Math.round(performance.now() - spokenAt) + ' ms after it was asked, ' +
          (voice ? 'voice ' + voice.name + ' (' + voice.lang + ')' : 'no voice listed, language ' + utterance.lang) +
          ', ' + voices.length + ' voice' + (voices.length === 1 ? '' : 's') + ' listed';
      ended(error);
    };
    numbrookSpeech.current = utterance;
    synth.speak(utterance);
    numbrookSpeech.watchdog = setTimeout(function () {
      if (numbrookSpeech.current !== utterance || numbrookSpeech.started || synth.getVoices().length > 0)
        return;
      numbrookSpeech.current = null;
      synth.cancel();
      Module['_numbrook_speech_voiceless']();
    }, numbrookSpeechStartLimitMs);
  },

  numbrook_speech_stop__deps: ['$numbrookSpeech'],
  numbrook_speech_stop: function () {
    var synth = typeof window !== 'undefined' ? window.speechSynthesis : undefined;
    if (!numbrookSpeech.current)
      return;
    numbrookSpeech.current = null;
    numbrookSpeech.started = false;
    numbrookSpeech.position = -1;
    clearTimeout(numbrookSpeech.watchdog);
    if (synth)
      synth.cancel();
  },

  // Under way from its start until its end or error event, and only while the browser has something to
  // say: an utterance still waiting to start sounds nothing, and ducks nothing.
  numbrook_speech_speaking__deps: ['$numbrookSpeech'],
  numbrook_speech_speaking: function () {
    var synth = window.speechSynthesis;
    return numbrookSpeech.current && numbrookSpeech.started && synth && (synth.speaking || synth.pending) ? 1 : 0;
  },

  // The byte where the word now said begins, -1 when nothing is said or the browser sends no boundaries.
  numbrook_speech_position__deps: ['$numbrookSpeech'],
  numbrook_speech_position: function () {
    return numbrookSpeech.current && numbrookSpeech.started ? numbrookSpeech.position : -1;
  },

  // A mark on the page's timeline, for measuring from navigation (the benchmark reads it).
  numbrook_page_mark: function (name) {
    if (typeof performance !== 'undefined' && performance.mark)
      performance.mark(UTF8ToString(name));
  },

  numbrook_page_set_background: function (r, g, b) {
    document.documentElement.style.backgroundColor = 'rgb(' + r + ',' + g + ',' + b + ')';
  },

  // Sounds go straight to Web Audio: each a buffer played once, through one gain that all share, which
  // ducks whatever sounds while the browser speaks. No script of ours runs while they play.
  $numbrookSound: {
    context: null,
    level: null,
    duckedTo: 1,
    // The page's one audio context, made on first need; null where the browser has no Web Audio or
    // refuses one.
    ready: function () {
      if (numbrookSound.context)
        return numbrookSound.context;
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context)
        return null;
      try {
        var context = new Context();
        var level = context.createGain();
        level.gain.value = numbrookSound.duckedTo;
        level.connect(context.destination);
        numbrookSound.level = level;
        numbrookSound.context = context;
      } catch (e) {
        return null;
      }
      return numbrookSound.context;
    },
  },

  // Plays `count` mono 16-bit samples at `rate` once, now: 1 when it plays, 0 when there is no audio to
  // play it on, -1 when the browser refuses a buffer of that rate.
  numbrook_sound_play__deps: ['$numbrookSound'],
  numbrook_sound_play: function (samples, count, rate) {
    var context = numbrookSound.ready();
    if (!context)
      return 0;
    if (count <= 0)
      return 1;
    var buffer;
    try {
      // The browser converts the sound's rate to its own.
      buffer = context.createBuffer(1, count, rate);
    } catch (e) {
      return -1;
    }
    var data = buffer.getChannelData(0);
    var from = samples >> 1;
    for (var i = 0; i < count; ++i)
      data[i] = HEAP16[from + i] / 32768;
    var source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(numbrookSound.level);
    source.start();
    return 1;
  },

  // The level of every sound, those playing and those to come: lowered while the browser speaks.
  numbrook_sound_duck__deps: ['$numbrookSound'],
  numbrook_sound_duck: function (level) {
    numbrookSound.duckedTo = level;
    if (!numbrookSound.level)
      return;
    var gain = numbrookSound.level.gain, now = numbrookSound.context.currentTime;
    gain.cancelScheduledValues(now);
    // Over a few milliseconds, so that the change makes no click.
    gain.setTargetAtTime(level, now, 0.004);
  },

  // SDL queues the input; these only wake the loop, which may be asleep while nothing changes.
  numbrook_page_listen_input__deps: ['$numbrookSound'],
  numbrook_page_listen_input: function () {
    var wake = function () { Module['_numbrook_wake'](); };
    // Browsers let a page start its sound only inside a touch or a key: an audio context made with the
    // first sound, later and outside any, would start suspended and drop the first chime. So it is made
    // inside the first touch or key, and resumed inside any later one that finds it stopped (iOS stops it
    // for a call, or when the app goes to the background).
    var unlock = function () {
      var context = numbrookSound.ready();
      if (context && context.state !== 'running' && context.resume)
        context.resume();
    };
    // touchend and pointerup too: iOS lets audio start only when a touch ends.
    ['touchstart', 'touchend', 'mousedown', 'pointerdown', 'pointerup', 'keydown'].forEach(function (type) {
      window.addEventListener(type, unlock, true);
    });
    var options = { capture: true, passive: true };
    ['touchstart', 'touchmove', 'touchend', 'touchcancel', 'mousedown', 'mousemove', 'mouseup',
     'pointerdown', 'pointerup', 'keydown', 'keyup'].forEach(function (type) {
      window.addEventListener(type, wake, options);
    });
    var canvas = Module['canvas'];
    canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  },

  // The automation interface for tests: what is shown, and where a content point lies on the page.
  numbrook_page_install_automation: function () {
    var point = _malloc(16);
    window['numbrook'] = {
      'dump': function () {
        var text = Module['_numbrook_dump']();
        var objects = JSON.parse(UTF8ToString(text));
        _free(text);
        return objects;
      },
      'toPage': function (x, y) {
        Module['_numbrook_content_to_screen'](x, y, point);
        var px = getValue(point, 'double'), py = getValue(point + 8, 'double');
        var canvas = Module['canvas'], box = canvas.getBoundingClientRect();
        return { 'x': box.left + px * box.width / canvas.width, 'y': box.top + py * box.height / canvas.height };
      },
      'frames': function () { return Module['_numbrook_frames'](); },
    };
  },
});
