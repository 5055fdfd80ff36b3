// The page around the game: reads the address's options, sizes the canvas to the game's shape,
// shows the download's progress, turns the page's doings (hidden, shown, the back gesture) into
// the game's, and shows what stops or ends the run. The game itself is bellhop.js/.wasm, its
// pictures and sounds bellhop.data (docs/web-host.md).
'use strict';

(function () {
  var canvas = document.getElementById('canvas');
  var loading = document.getElementById('loading');
  var loadingText = document.getElementById('loading-text');
  var loadingBar = document.getElementById('loading-bar');
  var messageBox = document.getElementById('message');
  var statsBox = document.getElementById('stats');
  var standIn = window.bellhopHostStandIn;

  function showMessage(kind, text) {
    messageBox.textContent = text;
    messageBox.className = kind === 'error' ? 'error' : 'note';
    messageBox.hidden = false;
    loading.hidden = true;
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

  // ---- the canvas: the game's shape, as large as the window allows ----
  function fit() {
    var scale = Math.min(window.innerWidth / size.width, window.innerHeight / size.height);
    canvas.style.width = Math.max(1, Math.floor(size.width * scale)) + 'px';
    canvas.style.height = Math.max(1, Math.floor(size.height * scale)) + 'px';
  }
  fit();
  window.addEventListener('resize', fit);

  // ---- the game's module ----
  var Module = window.Module = {
    arguments: args,
    canvas: canvas,
    bellhopScript: null,
    bellhopPage: {
      restoredSettings: null,
      traceLine: function (line) {
        console.log(line);
      },
      hostMessage: function (json) { standIn.fromGame(json); },
      openUrl: function (url) { standIn.openUrl(url); },
      offerDownload: function (name, type, bytes) { standIn.offerDownload(name, type, bytes); },
      showMessage: showMessage,
      runEnded: function (status) {
        document.body.dataset.ended = String(status);
      },
    },
    // The data package reports "Downloading data... (LOADED/TOTAL)".
    setStatus: function (text) {
      var progress = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
      if (progress) {
        var part = +progress[1] / +progress[2];
        loadingBar.style.width = (100 * part).toFixed(1) + '%';
        loadingText.textContent = 'Loading… ' + Math.round(100 * part) + '%';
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
    },
    onAbort: function (what) {
      showMessage('error', 'The game stopped: ' + what + ' (see the console).');
    },
  };

  // The page's own doings become the game's.
  document.addEventListener('visibilitychange', function () {
    if (!Module.calledRun) return;
    Module.ccall(document.hidden ? 'bellhop_page_hidden' : 'bellhop_page_shown', null, [], []);
  });
  window.addEventListener('pagehide', function () {
    if (Module.bellhopPage.persistStorage) Module.bellhopPage.persistStorage();
  });
  // The browser's back gesture is the game's back key: an entry of our own is kept on top of the
  // history, and going back from it tells the game instead of leaving.
  history.pushState({ bellhop: true }, '');
  window.addEventListener('popstate', function () {
    if (document.body.dataset.ended !== undefined) return;
    history.pushState({ bellhop: true }, '');
    if (Module.calledRun) Module.ccall('bellhop_back', null, [], []);
  });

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
    load('bellhop-data.js');
    load('bellhop.js');
  }

  // ?script=NAME plays one of the desktop's input scripts (served from scripts/).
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
})();
