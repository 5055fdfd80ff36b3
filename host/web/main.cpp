// The web host: the game in a browser page (docs/web-host.md). The page reads its address's
// options and passes them here as the desktop's command line would be (--size=…, --trace=-,
// --script=scripts/NAME …); the browser's animation frames then drive the run.
#include <emscripten.h>

#include <memory>
#include <string>

#include "engine/base/log.hpp"
#include "host/desktop/options.hpp"
#include "host/desktop/script_file.hpp"
#include "host/web/page_calls.hpp"
#include "host/web/page_options.hpp"
#include "host/web/web_run.hpp"

namespace {

std::unique_ptr<web::WebRun> g_run;

void animationFrame() {
  if (!g_run) return;
  g_run->animationFrame(emscripten_get_now());
  if (g_run->ended()) emscripten_cancel_main_loop();
}

// What stops the page before the game starts: on the page, and in the console.
int refuse(const std::string& message, int status) {
  eng::log("bellhop: %s", message.c_str());
  web::page::showMessage("error", message);
  web::page::runEnded(status);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  desktop::OptionsParse parsed = desktop::parseOptions(argc, argv);
  if (!parsed.error.empty())
    return refuse("page option: " + web::pageOptionMessage(parsed.error, {argv + 1, argv + argc}), 2);
  const desktop::Options& options = parsed.options;
  if (options.autoplay || options.headless)
    return refuse("page option: the page plays neither the autoplay nor headless", 2);

  std::vector<desktop::ScriptFile> scripts;
  if (!options.script.empty()) {
    std::string error;
    auto script = desktop::loadScriptFile(options.script, error);
    if (!script) return refuse(error, 2);
    scripts.push_back(std::move(*script));
  }
  g_run = std::make_unique<web::WebRun>(options, std::move(scripts));
  if (!g_run->start()) {
    web::page::runEnded(1);
    return 1;
  }
  // 0: the browser's own animation frames; the run keeps the game's 30 a second itself.
  emscripten_set_main_loop(animationFrame, 0, false);
  return 0;
}

// What the page calls (host/web/runtime.js).
extern "C" {

EMSCRIPTEN_KEEPALIVE void bellhop_post(const char* json) {
  if (g_run) g_run->post(json);
}
EMSCRIPTEN_KEEPALIVE void bellhop_back() {
  if (g_run) g_run->back();
}
EMSCRIPTEN_KEEPALIVE void bellhop_page_hidden() {
  if (g_run) g_run->pageHidden();
}
EMSCRIPTEN_KEEPALIVE void bellhop_page_shown() {
  if (g_run) g_run->pageShown();
}
// The rest of the asset tree (the page's second data package) is in the file system.
EMSCRIPTEN_KEEPALIVE void bellhop_game_data_arrived() {
  if (g_run) g_run->gameDataArrived();
}
EMSCRIPTEN_KEEPALIVE const char* bellhop_frame_stats() {
  static std::string text;
  text = g_run ? g_run->frameStats().json() : "{}";
  return text.c_str();
}
EMSCRIPTEN_KEEPALIVE void bellhop_reset_frame_stats() {
  if (g_run) g_run->frameStats().reset();
}
EMSCRIPTEN_KEEPALIVE double bellhop_game_time() {
  return g_run ? g_run->gameTime() : 0;
}
// "x,y" in frame pixels from the top left, or "" when the running scene has no such node.
EMSCRIPTEN_KEEPALIVE const char* bellhop_locate(const char* path) {
  static std::string text;
  const auto at = g_run ? g_run->locate(path) : std::nullopt;
  text = at ? std::to_string(at->x) + "," + std::to_string(at->y) : "";
  return text.c_str();
}

}  // extern "C"
