// The calls from the game's side into the page (runtime.js, then the page's own scripts): where
// the web host hands over what only the browser can do.
#pragma once

#include <string>
#include <string_view>

namespace web::page {

// One trace line (docs/trace-format.md), to the console as it is.
void traceLine(std::string_view line);
// Every message the game sends the host, for the page's side of the stand-in.
void hostMessage(const std::string& json);
// A store page, opened in a new tab.
void openUrl(const std::string& url);
// Offers `bytes` to the person as a file to download, named `name`.
void offerDownload(const std::string& name, const std::string& mimeType, const std::string& bytes);
// Copies the settings folder to the browser's storage (IndexedDB), in the background.
void persistStorage();
// A line shown on the page over the game: "error" for what stops the run, "note" otherwise.
void showMessage(const char* kind, const std::string& text);
// The game waits for the rest of its data (true), or goes on (false): the page shows the
// download meanwhile.
void waitingForData(bool waiting);
// The run is over (the game quit, --until, the script ended or failed): `status` as the
// desktop's exit status.
void runEnded(int status);

}  // namespace web::page
