/*
 * Carries the game's calls into the page's JavaScript: the functions in web::page pass pointers,
 * lengths and ints, and the EM_JS bodies read the text or bytes out of the module's memory. What
 * the page receives is a copy, so it may keep it after the call, when the C++ string may be gone.
 */
#include "host/web/page_calls.hpp"

#include <emscripten.h>

// Each forwards to Module.bellhopPage (runtime.js), which is there before main() runs.
EM_JS(void, bellhop_page_trace, (const char* line, int size), {
  Module.bellhopPage.traceLine(UTF8ToString(line, size));
});
EM_JS(void, bellhop_page_host_message, (const char* json, int size), {
  Module.bellhopPage.hostMessage(UTF8ToString(json, size));
});
EM_JS(void, bellhop_page_open_url, (const char* url), {
  Module.bellhopPage.openUrl(UTF8ToString(url));
});
// The bytes travel with a size because a file may contain zeros, and slice copies them, where a
// view would change as the heap is reused.
EM_JS(void, bellhop_page_offer_download, (const char* name, const char* type, const char* bytes, int size), {
  Module.bellhopPage.offerDownload(UTF8ToString(name), UTF8ToString(type), HEAPU8.slice(bytes, bytes + size));
});
EM_JS(void, bellhop_page_persist, (), {
  Module.bellhopPage.persistStorage();
});
EM_JS(void, bellhop_page_message, (const char* kind, const char* text), {
  Module.bellhopPage.showMessage(UTF8ToString(kind), UTF8ToString(text));
});
EM_JS(void, bellhop_page_waiting_for_data, (int waiting), {
  Module.bellhopPage.waitingForData(!!waiting);
});
EM_JS(void, bellhop_page_run_ended, (int status), {
  Module.bellhopPage.runEnded(status);
});

namespace web::page {

// A string_view need not end in a zero, so the length goes along.
void traceLine(std::string_view line) {
  bellhop_page_trace(line.data(), static_cast<int>(line.size()));
}
void hostMessage(const std::string& json) {
  bellhop_page_host_message(json.data(), static_cast<int>(json.size()));
}
void openUrl(const std::string& url) {
  bellhop_page_open_url(url.c_str());
}
void offerDownload(const std::string& name, const std::string& mimeType, const std::string& bytes) {
  bellhop_page_offer_download(name.c_str(), mimeType.c_str(), bytes.data(), static_cast<int>(bytes.size()));
}
void persistStorage() {
  bellhop_page_persist();
}
void showMessage(const char* kind, const std::string& text) {
  bellhop_page_message(kind, text.c_str());
}
void waitingForData(bool waiting) {
  bellhop_page_waiting_for_data(waiting ? 1 : 0);
}
void runEnded(int status) {
  bellhop_page_run_ended(status);
}

}  // namespace web::page
