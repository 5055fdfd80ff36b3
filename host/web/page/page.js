// The page around the game: reads the address's options, sizes the canvas to the game's shape,
// shows the downloads' progress, turns the page's doings (hidden, frozen, shown, the back
// gesture, a tablet's touches) into the game's, keeps the game offline (sw.js) and shows what
// stops or ends the run. The game itself is bellhop.js/.wasm, its pictures and sounds the two
// data packages (docs/web-host.md). Every file but this page is named by its content: the
// names come in the page's build record (make_site.py).
'use strict';

(function () {
  var canvas = document.getElementById('canvas');
  var loading = document.getElementById('loading');
  var loadingText = document.getElementById('loading-text');
  var loadingBar = document.getElementById('loading-bar');
  var messageBox = document.getElementById('message');
  var statsBox = document.getElementById('stats');
  var standIn = window.bellhopHostStandIn;
  var build = JSON.parse(document.getElementById('bellhop-build').textContent);
  function named(name) { return build.files[name] || name; }

  function showMessage(kind, text) {
    messageBox.textContent = text;
    messageBox.className = kind === 'error' ? 'error' : 'note';
    messageBox.hidden = false;
    loading.hidden = true;
  }
  function showProgress(part, text) {
    loadingBar.style.width = (100 * part).toFixed(1) + '%';
    loadingText.textContent = text + ' ' + Math.round(100 * part) + '%';
    loading.setAttribute('aria-valuenow', String(Math.round(100 * part)));
  }

  // Opened from the disk, the browser refuses the game its data: say what to do instead.
  if (location.protocol === 'file:') {
    showMessage('error', 'This page cannot run from a file. Start it with ./run-web.sh from the ' +
                'bellhop folder and open the address it prints (http://127.0.0.1:…/).');
    return;
  }

  // ---- the options: ?name=value, as the desktop's --name=value ----
  var passed = { 'size': 'WxH', 'banner-height': 'N', 'seed': 'N', 'until': 'SECONDS',
                 'more-apps-url': 'URL', 'rate-url': 'URL', 'script': 'NAME' };
  var args = [];
  var size = { width: 1280, height: 720 };
  var tracing = false, stats = false, scriptName = null, problems = [];
  new URLSearchParams(location.search).forEach(function (value, name) {
    if (name === 'trace') {
      tracing = value !== '0';
    } else if (name === 'stats') {
      stats = value !== '0';
    } else if (name === 'script') {
      scriptName = value;
    } else if (passed.hasOwnProperty(name)) {
      args.push('--' + name + '=' + value);
      var shape = name === 'size' && /^(\d+)x(\d+)$/.exec(value);
      if (shape && +shape[1] > 0 && +shape[2] > 0) size = { width: +shape[1], height: +shape[2] };
      if (name === 'banner-height' && /^\d+$/.test(value)) standIn.bannerHeight = +value;
    } else {
      problems.push('unknown page option "' + name + '" (' + Object.keys(passed).concat(['trace', 'stats']).join(', ') + ')');
    }
  });
  if (problems.length) {
    showMessage('error', problems.join('\n'));
    return;
  }
  if (tracing) args.push('--trace=-');

  // ---- the canvas: the game's shape, as large as the window allows, at the screen's density ----
  function fit() {
    var scale = Math.min(window.innerWidth / size.width, window.innerHeight / size.height);
    canvas.style.width = Math.max(1, Math.floor(size.width * scale)) + 'px';
    canvas.style.height = Math.max(1, Math.floor(size.height * scale)) + 'px';
  }
  fit();
  // Before the game's own handler (SDL's), which then gives the canvas as many pixels as its
  // new size at the density taken at launch: rotation and resizing need no reload.
  window.addEventListener('resize', fit);
  // The canvas's pixels per CSS pixel (SDL asks once, when it makes the window): the screen's
  // density, but at most 2, and no more than about 3.7 million pixels in all, past which a
  // tablet's GPU spends its frame filling pixels nobody can tell apart.
  var MOST_RATIO = 2, MOST_PIXELS = 2560 * 1440;
  function pixelRatio() {
    var ratio = Math.min(window.devicePixelRatio || 1, MOST_RATIO);
    var box = canvas.getBoundingClientRect(), area = box.width * box.height;
    if (area > 0 && area * ratio * ratio > MOST_PIXELS) ratio = Math.sqrt(MOST_PIXELS / area);
    return Math.max(1, ratio);
  }

  // ---- the game's module ----
  var gameData = { state: 'waiting', loaded: 0, total: 0, holding: false };
  var Module = window.Module = {
    arguments: args,
    canvas: canvas,
    bellhopScript: null,
    // The engine reads the packages' pictures and sounds itself: the browser need not decode them.
    noImageDecoding: true,
    noAudioDecoding: true,
    locateFile: function (path, prefix) { return (prefix || '') + named(path); },
    // The game's log lines (its standard error) are log lines in the console, not warnings.
    printErr: function (text) { console.log(text); },
    bellhopPage: {
      restoredSettings: null,
      traceLine: function (line) {
        console.log(line);
      },
      hostMessage: function (json) { standIn.fromGame(json); },
      openUrl: function (url) { standIn.openUrl(url); },
      offerDownload: function (name, type, bytes) { standIn.offerDownload(name, type, bytes); },
      showMessage: showMessage,
      pixelRatio: pixelRatio,
      // The game's clock stops before the menu until the second package is in.
      waitingForData: function (waiting) {
        gameData.holding = waiting;
        if (waiting) console.log('web: the game waits for the rest of its data (' + gameData.loaded + ' of ' +
                                 gameData.total + ' bytes so far)');
        if (gameData.state === 'failed') return;
        loading.className = 'over-game';
        loading.hidden = !waiting;
        if (waiting) showProgress(gameData.total ? gameData.loaded / gameData.total : 0, 'Loading…');
      },
      runEnded: function (status) {
        document.body.dataset.ended = String(status);
      },
    },
    // The first package reports "Downloading data... (LOADED/TOTAL)".
    setStatus: function (text) {
      var progress = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
      if (progress) {
        showProgress(+progress[1] / +progress[2], 'Loading…');
        loading.dataset.steps = String(+(loading.dataset.steps || 0) + 1);
      } else if (text) {
        // Past the download ("Running..."): all of it is there.
        if (loading.dataset.steps) loadingBar.style.width = '100%';
        loadingText.textContent = text.replace('...', '…');
      } else {
        loading.hidden = true;
      }
    },
    onRuntimeInitialized: function () {
      loading.hidden = true;
      canvas.focus();
      loadGameData();
    },
    onAbort: function (what) {
      showMessage('error', 'The game stopped: ' + what + ' (see the console).');
    },
  };

  // ---- the second data package: everything the launch and the splash do not open ----
  // It comes while they play; its loader (game-data.js) then unpacks it into the file system.
  function loadGameData() {
    var url = named('game.data');
    gameData.state = 'loading';
    fetch(url).then(function (response) {
      if (!response.ok) throw new Error('HTTP ' + response.status);
      gameData.total = build.sizes['game.data'] || 0;
      if (!response.body || !response.body.getReader) return response.arrayBuffer();
      var reader = response.body.getReader(), parts = [];
      function next() {
        return reader.read().then(function (part) {
          if (part.done) return new Blob(parts).arrayBuffer();
          parts.push(part.value);
          gameData.loaded += part.value.length;
          if (gameData.holding && gameData.total) showProgress(gameData.loaded / gameData.total, 'Loading…');
          return next();
        });
      }
      return next();
    }).then(function (bytes) {
      gameData.loaded = gameData.total = bytes.byteLength;
      Module.getPreloadedPackage = function (name) { return name === url ? bytes : null; };
      var tag = document.createElement('script');
      tag.src = named('game-data.js');
      tag.onload = function () {
        gameData.state = 'arrived';
        Module.ccall('bellhop_game_data_arrived', null, [], []);
        offline.register();
      };
      tag.onerror = function () { gameDataFailed(new Error('its loader did not load')); };
      document.body.appendChild(tag);
    }).catch(gameDataFailed);
  }
  function gameDataFailed(error) {
    gameData.state = 'failed';
    console.log('web: the rest of the game could not be downloaded: ' + error.message);
    showMessage('error', 'The rest of the game could not be downloaded (' + error.message +
                '). Check the connection and reload the page.');
  }

  // ---- the page's own doings become the game's ----
  function gameCall(name) {
    if (Module.calledRun && document.body.dataset.ended === undefined) Module.ccall(name, null, [], []);
  }
  function persist() {
    if (Module.bellhopPage.persistStorage) Module.bellhopPage.persistStorage();
  }
  document.addEventListener('visibilitychange', function () {
    gameCall(document.hidden ? 'bellhop_page_hidden' : 'bellhop_page_shown');
  });
  // A tab the browser freezes to save power is hidden to the game (its settings saved); so is a
  // page kept in the back-forward cache. Woken or brought back, it is shown again.
  document.addEventListener('freeze', function () { gameCall('bellhop_page_hidden'); });
  document.addEventListener('resume', function () { if (!document.hidden) gameCall('bellhop_page_shown'); });
  window.addEventListener('pagehide', function (event) {
    persist();
    if (event.persisted) gameCall('bellhop_page_hidden');
  });
  window.addEventListener('pageshow', function (event) {
    if (event.persisted && !document.hidden) gameCall('bellhop_page_shown');
  });
  // The browser's back gesture is the game's back key: an entry of our own is kept on top of the
  // history, and going back from it tells the game instead of leaving.
  history.pushState({ bellhop: true }, '');
  window.addEventListener('popstate', function () {
    if (document.body.dataset.ended !== undefined) return;
    history.pushState({ bellhop: true }, '');
    gameCall('bellhop_back');
  });

  // ---- touch first: the page stays still under a child's fingers ----
  // The game takes one finger (SDL follows the first and ignores the others); the page never
  // scrolls, zooms, refreshes, selects or opens a menu under them.
  function still(event) { if (event.cancelable) event.preventDefault(); }
  document.addEventListener('touchmove', still, { passive: false });
  ['gesturestart', 'gesturechange', 'contextmenu', 'dblclick', 'selectstart'].forEach(function (name) {
    document.addEventListener(name, still, { passive: false });
  });
  // The first touch asks for the whole screen and a landscape lock; where the browser says no,
  // the game plays the same in the page.
  var screenState = { fullscreen: 'not asked', orientation: 'not asked' };
  function askForTheScreen(event) {
    if (event.pointerType !== 'touch') return;
    document.removeEventListener('pointerup', askForTheScreen, true);
    var root = document.documentElement;
    var request = root.requestFullscreen || root.webkitRequestFullscreen;
    var already = document.fullscreenElement || window.matchMedia('(display-mode: fullscreen)').matches;
    var asked = already ? Promise.resolve() : request ? Promise.resolve(request.call(root, { navigationUI: 'hide' }))
                                                      : Promise.reject(new Error('no fullscreen here'));
    asked.then(function () {
      screenState.fullscreen = already ? 'already' : 'granted';
      if (!screen.orientation || !screen.orientation.lock) throw new Error('no orientation lock here');
      return screen.orientation.lock('landscape');
    }, function (refused) {
      screenState.fullscreen = 'refused: ' + refused.message;
      throw refused;
    }).then(function () {
      screenState.orientation = 'locked';
    }, function (refused) {
      screenState.orientation = 'refused: ' + refused.message;
    });
  }
  document.addEventListener('pointerup', askForTheScreen, true);

  // ---- offline: the worker keeps this version; a newer one is taken at the next launch ----
  var offline = {
    version: build.version,
    update: 'none',
    worker: function () { return 'serviceWorker' in navigator && window.isSecureContext; },
    // At launch, before anything of the game loads: a newer version the worker finished
    // keeping takes over, and the page starts again from it. So does a page that an older
    // worker handed out just before the newer one took over by itself (the browser lets a
    // waiting worker take over once no page of the old one is open).
    launch: function (then) {
      if (!offline.worker()) return then();
      var started = false;
      function go() { if (!started) { started = true; then(); } }
      function again(why) {
        if (started) return;
        started = true;
        console.log('web: ' + why + '; the page starts again from it');
        location.reload();
      }
      navigator.serviceWorker.getRegistration().then(function (registration) {
        if (!registration) return go();
        if (registration.waiting) {
          navigator.serviceWorker.addEventListener('controllerchange', function () {
            again('a newer version took over');
          });
          registration.waiting.postMessage('take-over');
          setTimeout(go, 10000);
          return;
        }
        if (!registration.active) return go();
        var channel = new MessageChannel();
        channel.port1.onmessage = function (event) {
          var kept = event.data;
          // Once per version: a worker that cannot hand out its own page must not loop.
          var tried = sessionStorage.getItem('bellhop-started-again-for');
          if (kept === build.version || tried === kept) return go();
          sessionStorage.setItem('bellhop-started-again-for', kept);
          again('the worker keeps version ' + kept + ', this page is ' + build.version);
        };
        registration.active.postMessage('version', [channel.port2]);
        setTimeout(go, 2000);
      }, go);
    },
    // Once the game has all its data (so the worker finds every file in the HTTP cache). The
    // worker's address names the version it keeps (sw.js?version=V): a page that finds another
    // version on the host registers that one, and the browser installs it beside this one.
    // (Asking the browser to look at the same address again, registration.update(), is not
    // enough: headless Chromium never answers it.)
    register: function () {
      if (!offline.worker()) return;
      function follow(coming) {
        if (!coming) return;
        offline.update = 'installing';
        coming.addEventListener('statechange', function () {
          if (coming.state === 'installed') offline.update = navigator.serviceWorker.controller ? 'waiting' : 'kept';
          if (coming.state === 'redundant' && offline.update === 'installing') offline.update = 'failed';
        });
      }
      function register(version) {
        navigator.serviceWorker.register('sw.js?version=' + version).then(function (registration) {
          follow(registration.installing);
          registration.addEventListener('updatefound', function () { follow(registration.installing); });
        }, function (error) {
          console.log('web: no offline copy: ' + error.message);
        });
      }
      if (!navigator.serviceWorker.controller) return register(build.version);
      fetch('sw.js', { cache: 'no-cache' }).then(function (response) {
        if (!response.ok) throw new Error('HTTP ' + response.status);
        return response.text();
      }).then(function (text) {
        var hosted = /"version": "([0-9a-f]+)"/.exec(text);
        if (!hosted) throw new Error('sw.js names no version');
        if (hosted[1] !== build.version) console.log('web: the host has version ' + hosted[1] + '; keeping it for the next launch');
        register(hosted[1]);
      }).catch(function (error) {
        console.log('web: no newer version looked for: ' + error.message);
      });
    },
  };
  window.bellhopPageState = { offline: offline, screen: screenState, gameData: gameData };

  if (stats) {
    statsBox.hidden = false;
    setInterval(function () {
      if (!window.bellhop) return;
      var s = window.bellhop.frameStats();
      statsBox.textContent = 'frame ' + s.medianMs.toFixed(2) + ' ms median, ' + s.p95Ms.toFixed(2) + ' ms p95';
    }, 1000);
  }

  function load(src) {
    var tag = document.createElement('script');
    tag.src = src;
    tag.async = false;
    document.body.appendChild(tag);
  }
  function start() {
    load(named('launch-data.js'));
    load(named('bellhop.js'));
  }

  // ?script=NAME plays one of the desktop's input scripts (served from scripts/).
  offline.launch(function () {
    if (scriptName === null) {
      start();
    } else if (!/^[A-Za-z0-9._-]+\.script$/.test(scriptName) || scriptName.indexOf('..') >= 0) {
      showMessage('error', 'page option: script "' + scriptName + '" is not a file name ending in .script ' +
                  '(the scripts served are in scripts/)');
    } else {
      loadingText.textContent = 'Loading the script…';
      fetch('scripts/' + encodeURIComponent(scriptName)).then(function (response) {
        if (!response.ok) throw new Error('HTTP ' + response.status);
        return response.text();
      }).then(function (text) {
        Module.bellhopScript = { path: 'scripts/' + scriptName, text: text };
        args.push('--script=scripts/' + scriptName);
        start();
      }, function (error) {
        showMessage('error', 'bellhop: cannot read the script scripts/' + scriptName + ': ' + error.message);
      });
    }
  });
})();
