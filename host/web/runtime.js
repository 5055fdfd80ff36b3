// The web host's glue inside the emscripten module (linked with --pre-js, so it sees FS and
// IDBFS): the settings folder kept in the browser's storage, the script the page fetched, and
// the console's `bellhop` object. The page (page/page.js) made Module before this runs, with its
// own handlers in Module.bellhopPage.
var bellhopPage = Module['bellhopPage'];
var bellhopStorage = { ready: false, syncing: false, again: false, saves: 0 };

// /data is IndexedDB's copy, read back before main() so the settings store finds its file.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function bellhopRestoreStorage() {
  FS.mkdir('/data');
  FS.mkdir('/scripts');
  var script = Module['bellhopScript'];
  if (script) FS.writeFile('/' + script.path, script.text);
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('bellhop-storage');
  FS.syncfs(true, function (error) {
    if (error) {
      console.warn("web: the browser's storage cannot be read (" + error + "); the settings last this visit only");
    } else {
      bellhopStorage.ready = true;
      try {
        bellhopPage.restoredSettings = FS.readFile('/data/settings.json', { encoding: 'utf8' });
        console.log("web: settings restored from the browser's storage (" +
                    bellhopPage.restoredSettings.length + ' bytes)');
      } catch (missing) {
        bellhopPage.restoredSettings = null;
        console.log("web: no settings in the browser's storage yet (a first visit)");
      }
    }
    removeRunDependency('bellhop-storage');
  });
});

// Copies /data to IndexedDB; calls that come while a copy is under way make one more copy after it.
bellhopPage.persistStorage = function () {
  if (!bellhopStorage.ready) return;
  if (bellhopStorage.syncing) {
    bellhopStorage.again = true;
    return;
  }
  bellhopStorage.syncing = true;
  FS.syncfs(false, function (error) {
    bellhopStorage.syncing = false;
    if (error) {
      console.warn("web: the settings cannot be saved to the browser's storage (" + error + ')');
    } else {
      bellhopStorage.saves++;
      console.log("web: settings saved to the browser's storage");
    }
    if (bellhopStorage.again) {
      bellhopStorage.again = false;
      bellhopPage.persistStorage();
    }
  });
};

// What QA and the browser test use from the console (docs/web-host.md).
window['bellhop'] = {
  // A message from the host to the game, as the phone's Java side would send it.
  post: function (json) { Module['ccall']('bellhop_post', null, ['string'], [String(json)]); },
  back: function () { Module['ccall']('bellhop_back', null, [], []); },
  frameStats: function () { return JSON.parse(UTF8ToString(Module['_bellhop_frame_stats']())); },
  resetFrameStats: function () { Module['_bellhop_reset_frame_stats'](); },
  gameTime: function () { return Module['_bellhop_game_time'](); },
  // Where a node of the running scene is on the page (a script's @name or @a/b): the centre
  // of its picture in the page's CSS pixels, or null.
  locate: function (path) {
    var text = Module['ccall']('bellhop_locate', 'string', ['string'], [String(path)]);
    if (!text) return null;
    var xy = text.split(',').map(Number);
    var box = Module['canvas'].getBoundingClientRect();
    return { x: box.left + xy[0] * box.width / Module['canvas'].width,
             y: box.top + xy[1] * box.height / Module['canvas'].height };
  },
  // The settings file now, and as it came back from the browser's storage at load.
  settings: function () {
    try { return FS.readFile('/data/settings.json', { encoding: 'utf8' }); } catch (e) { return null; }
  },
  restoredSettings: function () { return bellhopPage.restoredSettings; },
  storageSaves: function () { return bellhopStorage.saves; },
  // The sound: 'suspended' until the first touch, then 'running' ('none' without sound).
  audioState: function () {
    var sdl = Module['SDL2'];
    return sdl && sdl.audioContext ? sdl.audioContext.state : 'none';
  },
  files: function (folder) {
    try { return FS.readdir(folder).filter(function (n) { return n !== '.' && n !== '..'; }); } catch (e) { return []; }
  },
  // Offers a file of the page's file system (a script's shot in /shots) as a download.
  download: function (path) {
    var bytes = FS.readFile(path);
    bellhopPage.offerDownload(path.split('/').pop(), 'application/octet-stream', bytes);
  },
};
