#include "host/web/web_run.hpp"

#include <emscripten.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/Application.hpp"
#include "core/StoreAddresses.hpp"
#include "engine/audio/mixer_audio.hpp"
#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/render/renderer.hpp"
#include "host/desktop/host_settings.hpp"
#include "host/desktop/photo_gallery.hpp"
#include "host/desktop/text_numbers.hpp"
#include "host/desktop/url_opener.hpp"
#include "host/web/page_calls.hpp"

namespace fs = std::filesystem;

namespace web {
namespace {

// Slack for comparing times, so a rounding error in summed intervals does not put a due frame off
// to the next call.
constexpr double kEpsilon = 1e-9;
constexpr const char* kViewName = "web";
// A page that was busy elsewhere catches up a few frames at most, then goes on from now.
constexpr int kMostFramesPerAnimationFrame = 4;

}  // namespace

WebRun::WebRun(const desktop::Options& options, std::vector<desktop::ScriptFile> scripts,
               WebFolders folders)
    : options_(options),
      folders_(std::move(folders)),
      scripts_(std::move(scripts)),
      engine_({folders_.settings}),
      host_(engine_, options.bannerHeight) {}

// Both callbacks capture this, so they are taken out of the engine before the members they use are
// destroyed.
WebRun::~WebRun() {
  engine_.host().setSender({});
  engine_.setUrlOpener({});
}

bool WebRun::start() {
  std::error_code ec;
  fs::create_directories(folders_.writable, ec);
  fs::create_directories(folders_.shots, ec);
  engine_.view().open(kViewName);
  engine_.view().setFrameSize({static_cast<float>(options_.width), static_cast<float>(options_.height)});
  engine_.files().setResourceRoot(folders_.assets);
  engine_.files().setWritablePath(folders_.writable);

  if (!options_.trace.empty())
    trace_ = std::make_unique<desktop::TraceWriter>([](std::string_view line) { page::traceLine(line); },
                                                    [this] { return engine_.director().time(); });
  // The stand-in answers and keeps the banner strip as on the desktop; the page hears every
  // message too (its console record, its own doings).
  engine_.host().setSender([this](const std::string& json) {
    host_.receive(json);
    page::hostMessage(json);
  });
  host_.setPhotoSaver([this](const fs::path& photo) { savePhoto(photo); });

  // The canvas is sized by the page; the game's frame is what it holds.
  std::unique_ptr<eng::Renderer> renderer = eng::Renderer::createWindow("bellhop", options_.width, options_.height);
  if (!renderer) {
    page::showMessage("error", "This browser cannot draw the game: no canvas to draw on (see the console).");
    return false;
  }
  engine_.view().setFrameSize(renderer->frameSize());
  engine_.setRenderer(std::move(renderer));
  // The browser starts sound suspended until the first touch; the game plays on meanwhile.
  engine_.setAudio(eng::MixerAudio::open(engine_.files()));
  engine_.setUrlOpener([this](const std::string& url) { openUrl(url); });
  if (trace_) hooks_.emplace(engine_, *trace_);

  if (options_.seed) eng::random().reseed(*options_.seed);
  desktop::setHostSettings({options_.moreAppsUrl, options_.rateUrl});
  StoreAddresses::set(desktop::moreAppsUrl(), desktop::rateUrl());

  painter_ = std::make_unique<desktop::FramePainter>(engine_, host_);
  controls_ = std::make_unique<desktop::GameControls>(engine_, host_, *painter_, trace_.get(), folders_.shots);
  events_ = std::make_unique<desktop::WindowEvents>(engine_, *controls_);
  if (!scripts_.empty()) player_ = std::make_unique<desktop::ScriptSequence>(std::move(scripts_), *controls_);

  Application().applicationDidFinishLaunching();
  // The launch's writes are already in the file.
  persistSettingsWritten();
  started_ = true;
  return true;
}

void WebRun::animationFrame(double nowMs) {
  if (!started_ || ended_) return;
  // Input is taken before the engine frames, so they already see it.
  if (!events_->pump()) return end(0, "The page is closing.");
  const double intervalMs = engine_.director().animationInterval() * 1000.0;
  // Zero means no schedule yet, at the first call or after the page was shown again: a frame is
  // due at once.
  if (nextFrameMs_ == 0) nextFrameMs_ = nowMs;
  const double began = emscripten_get_now();
  int frames = 0;
  // The schedule moves on by whole intervals, not from the time of the call. With an interval of
  // 1/30 second on a 60 Hz display, about every second call runs a frame.
  while (!ended_ && nowMs + kEpsilon >= nextFrameMs_ && frames < kMostFramesPerAnimationFrame) {
    runFrame();
    nextFrameMs_ += intervalMs;
    ++frames;
  }
  // Drops a backlog too large to catch up. At 33.3 ms a frame, a stall of 1000 ms still leaves
  // about 867 ms after four frames; that is over the limit of 133 ms, so the next frame is due one
  // interval from now.
  if (nowMs - nextFrameMs_ > kMostFramesPerAnimationFrame * intervalMs) nextFrameMs_ = nowMs + intervalMs;
  // A call that ran no frame neither paints nor adds a sample, so idle calls do not pull the
  // statistics down.
  if (frames == 0 || ended_) return;
  painter_->paint(!controls_->inBackground());
  stats_.record(emscripten_get_now() - began);
}

// One engine frame and what comes before it, in the desktop run loop's order.
void WebRun::runFrame() {
  eng::Director& director = engine_.director();
  const double clock = director.time() + backgroundSeconds_;
  if (options_.until && clock + kEpsilon >= *options_.until) return end(0, "Stopped at the game time the page asked for (until).");
  if (player_) {
    player_->advance(clock);
    if (player_->failed()) {
      eng::log("%s", player_->error().c_str());
      page::showMessage("error", player_->error());
      return end(player_->failureStatus(), nullptr);
    }
    if (player_->finished() && !options_.until) return end(0, "The script has finished.");
  }
  if (director.hasEnded()) return end(0, "The game has ended. Reload the page to play again.");
  // The frame that would reach the menu waits for the rest of the data: the splash's last
  // picture stays, and the page shows the download.
  const bool wait = gameDataPending_ && director.time() + director.animationInterval() > kGameDataNeededAt;
  if (wait != waitingForData_) page::waitingForData(wait);
  waitingForData_ = wait;
  if (wait) return;
  if (!director.stepFrame()) backgroundSeconds_ += director.animationInterval();
  persistSettingsWritten();
}

void WebRun::persistSettingsWritten() {
  // The store writes at the end of a frame in which a value changed; the browser's storage
  // gets the folder right after each write.
  const std::uint64_t writes = engine_.settings().fileWrites();
  if (writes == settingsWritesPersisted_) return;
  settingsWritesPersisted_ = writes;
  page::persistStorage();
}

void WebRun::end(int status, const char* why) {
  if (ended_) return;
  // Set first, so a second call does nothing and the frame loop stops. The order below matters:
  // quit is the last trace line, the settings are synced before the folder is copied, and the page
  // hears of the end last.
  ended_ = true;
  if (why) page::showMessage("note", why);
  if (trace_) trace_->quit(status);
  hooks_.reset();
  engine_.settings().sync();
  page::persistStorage();
  engine_.audio().pauseAll();
  page::runEnded(status);
}

void WebRun::post(const std::string& json) {
  if (started_ && !ended_) controls_->hostMessage(json);
}

void WebRun::back() {
  if (started_ && !ended_ && !controls_->inBackground()) controls_->key(eng::KeyCode::Back);
}

void WebRun::pageHidden() {
  if (!started_ || ended_) return;
  // hiddenByPage_ records that the page caused the move to the background. A game that was already
  // there, for instance through a script, is not brought forward by pageShown().
  if (!controls_->inBackground()) {
    controls_->background();
    hiddenByPage_ = true;
  }
  // The application synced the settings on its way out; the page keeps them now.
  page::persistStorage();
}

void WebRun::pageShown() {
  if (!started_ || ended_) return;
  if (hiddenByPage_) controls_->foreground();
  hiddenByPage_ = false;
  // Starts the schedule afresh, so the time spent hidden is not caught up.
  nextFrameMs_ = 0;
}

void WebRun::gameDataArrived() {
  gameDataPending_ = false;
}

std::optional<eng::Vec2> WebRun::locate(const std::string& path) {
  if (!started_) return std::nullopt;
  std::vector<std::string> parts;
  // Splits at each slash: "menu/play" gives "menu" and "play". At the last part find() gives npos,
  // which min() turns into the size, and from then passes the end and stops the loop. An empty
  // path gives one empty part.
  for (std::size_t from = 0; from <= path.size();) {
    const std::size_t slash = std::min(path.find('/', from), path.size());
    parts.push_back(path.substr(from, slash - from));
    from = slash + 1;
  }
  const std::optional<eng::Vec2> points = controls_->locate(parts);
  if (!points) return std::nullopt;
  return engine_.view().pointsToPixels(*points);
}

void WebRun::openUrl(const std::string& url) {
  // Traced before the check, so a refused address is on record too.
  if (trace_) trace_->url(url);
  if (!desktop::isOpenableUrl(url)) {
    eng::log("url: refused %s: only http, https and market addresses are opened",
             desktop::quoteText(url).c_str());
    return;
  }
  eng::log("url: opening %s in a new tab", url.c_str());
  page::openUrl(url);
}

// The phone saves the photo to its gallery; the page offers it as a download, named as the
// desktop names its copies.
void WebRun::savePhoto(const fs::path& photo) {
  // Binary mode keeps the picture's bytes as they are.
  std::ifstream in(photo, std::ios::binary);
  if (!in) {
    eng::log("savePhoto: there is no photo at %s; nothing saved", photo.c_str());
    return;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string name = desktop::photoStamp(std::time(nullptr)) + ".png";
  page::offerDownload(name, "image/png", bytes);
  eng::log("savePhoto: offered %s as a download (%zu bytes)", name.c_str(), bytes.size());
}

}  // namespace web
