// The canvas's density as the page decides it (page.js: the screen's, capped), in place of
// emscripten's window.devicePixelRatio: SDL asks for it when it makes the window.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio: function () {
    var page = Module['bellhopPage'];
    return page && page.pixelRatio ? page.pixelRatio() : (window.devicePixelRatio || 1);
  },
});
