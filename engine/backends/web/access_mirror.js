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
  },

  // Places a node's element over its box on the canvas, in page pixels; one a dialog holds, within the
  // dialog's element.
  $numbrookAccessPlace__deps: ['$numbrookAccess'],
  $numbrookAccessPlace: function (key) {
    var a = numbrookAccess;
    var canvas = Module['canvas'];
    var box = canvas.getBoundingClientRect();
    var sx = box.width / canvas.width, sy = box.height / canvas.height;
    var rect = a.rects[key], holder = a.holders[key] ? a.rects[a.holders[key]] : null;
    var left = holder ? (rect[0] - holder[0]) * sx : box.left + window.scrollX + rect[0] * sx;
    var top = holder ? (rect[1] - holder[1]) * sy : box.top + window.scrollY + rect[1] * sy;
    var style = a.elements[key].style;
    style.left = left + 'px';
    style.top = top + 'px';
    style.width = (rect[2] * sx) + 'px';
    style.height = (rect[3] * sy) + 'px';
  },

  numbrook_access_install__deps: ['$numbrookAccess', '$numbrookAccessPlace'],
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
        if (element.dataset && element.dataset.key)
          return Number(element.dataset.key);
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
    // Keys on an element are the page's: Tab moves through the elements and Return or Space activates one,
    // so the app must not act on them too. The arrows and Escape are the app's, as on the canvas.
    a.main.addEventListener('keydown', function (e) {
      if (e.key === 'Tab' || e.key === 'Enter' || e.key === ' ')
        e.stopPropagation();
    });
    a.main.addEventListener('keyup', function (e) {
      if (e.key === 'Tab' || e.key === 'Enter' || e.key === ' ')
        e.stopPropagation();
    });
    var replace = function () {
      for (var key in a.elements)
        numbrookAccessPlace(key);
    };
    window.addEventListener('resize', replace);
    window.addEventListener('orientationchange', replace);
  },

  // `json` is the tree: [{key, role, name, parent, rect: [x, y, width, height] in canvas pixels}, ...] in
  // reading order, with the key of the focused node. Elements are kept by key, so that what the reader is on
  // stays put while other nodes change.
  numbrook_access_mirror__deps: ['$numbrookAccess', '$numbrookAccessPlace'],
  numbrook_access_mirror: function (jsonPtr, focused) {
    var a = numbrookAccess;
    var nodes = JSON.parse(UTF8ToString(jsonPtr));
    var tags = { button: 'button', heading: 'h1', dialog: 'div', timer: 'div', image: 'div' };
    var keep = {};
    var hadFocus = a.main.contains(document.activeElement) && document.activeElement !== a.main;
    var opened = null;
    var parents = [];
    nodes.forEach(function (n, i) {
      var tag = tags[n.role] || 'p';
      var element = a.elements[n.key];
      if (element && (element.dataset.role !== n.role)) {
        element.remove();
        element = null;
      }
      if (!element) {
        element = document.createElement(tag);
        element.className = 'numbrook-node';
        element.dataset.key = String(n.key);
        element.dataset.role = n.role;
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
      keep[n.key] = true;
      if (n.role === 'dialog' || n.role === 'image') {
        if (element.getAttribute('aria-label') !== n.name)
          element.setAttribute('aria-label', n.name);
      } else if (element.textContent !== n.name) {
        element.textContent = n.name;
      }
      var rect = a.rects[n.key];
      var holderKey = n.parent < 0 ? 0 : nodes[n.parent].key;
      if (!rect || rect[0] !== n.rect[0] || rect[1] !== n.rect[1] || rect[2] !== n.rect[2] || rect[3] !== n.rect[3] ||
          a.holders[n.key] !== holderKey) {
        a.rects[n.key] = n.rect;
        a.holders[n.key] = holderKey;
        numbrookAccessPlace(n.key);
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
    for (var key in a.elements) {
      if (!keep[key]) {
        a.elements[key].remove();
        delete a.elements[key];
        delete a.rects[key];
        delete a.holders[key];
      }
    }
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
        Module['_numbrook_access_focus'](Number(button.dataset.key));
      }
    } else if (focused && a.elements[focused] && focused !== a.focused) {
      focus(a.elements[focused]);
    } else {
      // What the reader was on has gone with the screen: it goes on from the top of the new one, once there
      // is one (a screen shows its elements after its fade).
      if (hadFocus && !a.main.contains(document.activeElement))
        a.lostFocus = true;
      var first = a.lostFocus ? a.main.querySelector('h1, button') : null;
      if (first) {
        a.lostFocus = false;
        focus(first);
      }
    }
    a.focused = focused;
  },

  numbrook_access_announce__deps: ['$numbrookAccess'],
  numbrook_access_announce: function (textPtr) {
    // A new text node each time, so that the same words said twice are said twice.
    numbrookAccess.live.replaceChildren(document.createTextNode(UTF8ToString(textPtr)));
  },
});
