// The page's mirror of the app's accessibility tree: real elements laid over the canvas, in a main landmark,
// for the browser's screen readers. They are invisible and let fingers through to the canvas; a click or a
// keyboard activation of one presses its node, and focus moves between the page and the app's focus ring
// both ways. A polite live region says what the app gives to be said.
mergeInto(LibraryManager.library, {
  $numbrookAccess: {
    main: null,
    live: null,
    elements: {},   // By node key.
    rects: {},      // By node key: the node's box in canvas pixels.
    holders: {},    // By node key: the key of the dialog that holds it, 0 for none.
    focused: 0,     // The node the app's focus ring is on, as last mirrored.
    settingFocus: false,
    lostFocus: false, // The element a reader was on went with its screen.
    updates: 0,     // Mirrorings of a changed tree, and the time the latest ones took on the page.
    times: [],
  },

  // Places a node's element over its box on the canvas, in page pixels; one a dialog holds, within the
  // dialog's element.
  $numbrookAccessPlace__deps: ['$numbrookAccess'],
  $numbrookAccessPlace: function (key, frame) {
    var a = numbrookAccess;
    var box = frame.box, sx = frame.sx, sy = frame.sy;
    var rect = a.rects[key], holder = a.holders[key] ? a.rects[a.holders[key]] : null;
    var left = holder ? (rect[0] - holder[0]) * sx : frame.left + rect[0] * sx;
    var top = holder ? (rect[1] - holder[1]) * sy : frame.top + rect[1] * sy;
    a.elements[key].style.cssText = 'left:' + left + 'px;top:' + top + 'px;width:' + rect[2] * sx + 'px;height:' +
      rect[3] * sy + 'px';
  },

  // Where the canvas lies on the page, read once for all the elements placed at a time: reading it between
  // writes of their styles would lay the page out again for each.
  $numbrookAccessFrame: function () {
    var canvas = Module['canvas'];
    var box = canvas.getBoundingClientRect();
    return { box: box, left: box.left + window.scrollX, top: box.top + window.scrollY,
             sx: box.width / canvas.width, sy: box.height / canvas.height };
  },

  numbrook_access_install__deps: ['$numbrookAccess', '$numbrookAccessPlace', '$numbrookAccessFrame'],
  numbrook_access_install: function () {
    var a = numbrookAccess;
    var sheet = document.createElement('style');
    // Invisible but in the layout, so that a screen reader's highlight sits where the canvas draws the
    // object; the app's own focus ring shows the focus. Fingers go through to the canvas.
    sheet.textContent =
      '#numbrook-access { position: absolute; left: 0; top: 0; width: 0; height: 0; pointer-events: none; }' +
      '#numbrook-access .numbrook-node { position: absolute; box-sizing: border-box; margin: 0; padding: 0;' +
      ' border: 0; background: transparent; color: #000; opacity: 0; overflow: hidden; font: 12px sans-serif;' +
      ' white-space: pre-line; pointer-events: none; outline: none; }' +
      '#numbrook-live { position: absolute; width: 1px; height: 1px; overflow: hidden; clip-path: inset(50%);' +
      ' white-space: nowrap; }';
    document.head.appendChild(sheet);
    a.main = document.createElement('main');
    a.main.id = 'numbrook-access';
    a.main.setAttribute('aria-label', document.title || 'Numbrook');
    a.live = document.createElement('div');
    a.live.id = 'numbrook-live';
    a.live.setAttribute('role', 'status');
    a.live.setAttribute('aria-live', 'polite');
    a.main.appendChild(a.live);
    document.body.appendChild(a.main);
    // The canvas is pixels only; what it shows is said by the elements.
    Module['canvas'].setAttribute('aria-hidden', 'true');

    var keyOf = function (element) {
      for (; element && element !== a.main; element = element.parentNode)
        if (element.numbrookKey)
          return element.numbrookKey;
      return 0;
    };
    // What assistive technology sends for an activation, and Return or Space on a focused button.
    a.main.addEventListener('click', function (e) {
      var key = keyOf(e.target);
      if (!key || e.target.tagName !== 'BUTTON')
        return;
      e.preventDefault();
      Module['_numbrook_access_press'](key);
    });
    a.main.addEventListener('focusin', function (e) {
      var key = keyOf(e.target);
      if (key && !a.settingFocus)
        Module['_numbrook_access_focus'](key);
    });
    // Tab is the page's: it moves through the elements, and the app's ring follows. Return and Space are the
    // app's, on the object under its ring, which is then the focused element's: the page must not also
    // click the element (Return clicks on its keypress, Space on its keyup), and a key held down holds the
    // press, as on the canvas. The arrows and Escape go to the app as they always do.
    ['keydown', 'keypress', 'keyup'].forEach(function (type) {
      a.main.addEventListener(type, function (e) {
        if (e.key === 'Tab') {
          e.stopPropagation();
        } else if (e.key === 'Enter' || e.key === ' ') {
          e.preventDefault();
          var key = keyOf(e.target);
          if (type === 'keydown' && key && !e.repeat)
            Module['_numbrook_access_focus'](key);
        }
      });
    });
    var replace = function () {
      var frame = numbrookAccessFrame();
      for (var key in a.elements)
        numbrookAccessPlace(key, frame);
    };
    window.addEventListener('resize', replace);
    window.addEventListener('orientationchange', replace);
    // For the benchmark: how often the tree was mirrored, and how long that took.
    window['numbrookAccessStats'] = function () {
      return { 'updates': a.updates, 'times': a.times.slice() };
    };
  },

  // `json` is the tree: [{key, role, name, parent, rect: [x, y, width, height] in canvas pixels}, ...] in
  // reading order, with the key of the focused node. Elements are kept by key, so that what the reader is on
  // stays put while other nodes change.
  numbrook_access_mirror__deps: ['$numbrookAccess', '$numbrookAccessPlace', '$numbrookAccessFrame'],
  numbrook_access_mirror: function (jsonPtr, focused) {
    var a = numbrookAccess;
    var started = performance.now();
    var nodes = JSON.parse(UTF8ToString(jsonPtr));
    // Read before anything is written, while the page's layout is still clean.
    var frame = numbrookAccessFrame();
    var tags = { button: 'button', heading: 'h1', dialog: 'div', timer: 'div', image: 'div' };
    var hadFocus = a.main.contains(document.activeElement) && document.activeElement !== a.main;
    // What has gone goes first, so that the elements that stay are found side by side and stay put.
    var keep = {};
    nodes.forEach(function (n) { keep[n.key] = true; });
    for (var gone in a.elements) {
      if (!keep[gone]) {
        a.elements[gone].remove();
        delete a.elements[gone];
        delete a.rects[gone];
        delete a.holders[gone];
      }
    }
    var opened = null;
    var parents = [];
    nodes.forEach(function (n, i) {
      var tag = tags[n.role] || 'p';
      var element = a.elements[n.key];
      if (element && element.numbrookRole !== n.role) {
        element.remove();
        element = null;
      }
      if (!element) {
        element = document.createElement(tag);
        element.className = 'numbrook-node';
        // Kept on the element itself: reading them back from attributes on every change costs more.
        element.numbrookKey = n.key;
        element.numbrookRole = n.role;
        element.numbrookName = null;
        if (n.role === 'button')
          element.type = 'button';
        if (n.role === 'timer')
          element.setAttribute('role', 'timer');
        if (n.role === 'image')
          element.setAttribute('role', 'img');
        if (n.role === 'dialog') {
          element.setAttribute('role', 'alertdialog');
          element.setAttribute('aria-modal', 'true');
          opened = element;
        }
        if (n.role === 'heading')
          element.tabIndex = -1;
        a.elements[n.key] = element;
      }
      if (element.numbrookName !== n.name) {
        element.numbrookName = n.name;
        if (n.role === 'dialog' || n.role === 'image')
          element.setAttribute('aria-label', n.name);
        else
          element.textContent = n.name;
      }
      var rect = a.rects[n.key];
      var holderKey = n.parent < 0 ? 0 : nodes[n.parent].key;
      if (!rect || rect[0] !== n.rect[0] || rect[1] !== n.rect[1] || rect[2] !== n.rect[2] || rect[3] !== n.rect[3] ||
          a.holders[n.key] !== holderKey) {
        a.rects[n.key] = n.rect;
        a.holders[n.key] = holderKey;
        numbrookAccessPlace(n.key, frame);
      }
      parents[i] = element;
      // In reading order: each element after the one before it in the same holder.
      var holder = n.parent < 0 ? a.main : parents[n.parent];
      if (element.parentNode !== holder || element.previousElementSibling !== (holder.lastPlaced || null))
        holder.insertBefore(element, holder.lastPlaced ? holder.lastPlaced.nextSibling : holder.firstChild);
      holder.lastPlaced = element;
    });
    a.main.lastPlaced = null;
    parents.forEach(function (p) { p.lastPlaced = null; });
    // The live region stays last, after the nodes.
    if (a.main.lastElementChild !== a.live)
      a.main.appendChild(a.live);

    var focus = function (element) {
      a.settingFocus = true;
      try {
        element.focus({ preventScroll: true });
      } finally {
        a.settingFocus = false;
      }
    };
    if (opened) {
      // An opened dialog takes the focus to its button, and the app's ring goes with it.
      var button = opened.querySelector('button');
      a.lostFocus = false;
      if (button) {
        focus(button);
        Module['_numbrook_access_focus'](button.numbrookKey);
      }
    } else if (focused && a.elements[focused] && focused !== a.focused) {
      focus(a.elements[focused]);
    } else {
      // What the reader was on has gone with the screen: it goes on from the top of the new one, once there
      // is one (a screen shows its elements after its fade).
      if (hadFocus && !a.main.contains(document.activeElement))
        a.lostFocus = true;
      var first = a.lostFocus ? a.main.querySelector('h1') || a.main.querySelector('button') : null;
      if (first) {
        a.lostFocus = false;
        focus(first);
      }
    }
    a.focused = focused;
    a.updates++;
    a.times.push(performance.now() - started);
    if (a.times.length > 100)
      a.times.shift();
  },

  numbrook_access_announce__deps: ['$numbrookAccess'],
  numbrook_access_announce: function (textPtr) {
    // A new text node each time, so that the same words said twice are said twice.
    numbrookAccess.live.replaceChildren(document.createTextNode(UTF8ToString(textPtr)));
  },
});
