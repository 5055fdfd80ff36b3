// The page's side of the stand-in for the phone's Java side. The game's messages are answered
// by the same stand-in as on the desktop (host/desktop/host_stand_in.*, compiled into the page):
// it logs every message both ways (the console shows those lines), answers the banner request
// with this stand-in's banner height and keeps the banner strip. Here is what only a browser
// can do: keep the record of messages, open store pages in a new tab, offer the photo as a
// PNG download.
'use strict';

var bellhopHostStandIn = {
  // The banner the host pretends to load, in pixels (?banner-height=N; 0 never answers).
  bannerHeight: 90,
  // Every message from the game, in order.
  messages: [],
  // Every file offered for download: {name, bytes}.
  downloads: [],

  fromGame: function (json) {
    this.messages.push(json);
  },

  // market: addresses are the phone's store app; a browser opens the store's web page.
  storePage: function (url) {
    var market = /^market:\/\/(details|search)\?(.*)$/i.exec(url);
    if (!market) return url;
    var kind = market[1].toLowerCase();
    return 'https://play.google.com/store/' + (kind === 'details' ? 'apps/details?' : 'search?') + market[2];
  },

  openUrl: function (url) {
    var page = this.storePage(url);
    var tab = window.open(page, '_blank');
    if (tab) tab.opener = null;
    // A blocked pop-up still leaves the address in the console to copy.
    console.log(tab === null ? 'url: the browser kept ' + page + ' from opening (a pop-up blocker?)'
                             : 'url: opened ' + page + ' in a new tab');
  },

  offerDownload: function (name, type, bytes) {
    this.downloads.push({ name: name, bytes: bytes });
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: type }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
  },
};
