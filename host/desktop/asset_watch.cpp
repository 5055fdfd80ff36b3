/*
 * Turns saves in the asset sources into changes in the running game, one poll at a time. A changed
 * source waits in pending_ until the saves go quiet, moves to building_ while a child process
 * rebuilds, and is then either brought into the engine or recorded in broken_ with its fault. At
 * most one child runs at once, and builder_ holds its pid, or -1. Saves that arrive during a build
 * gather in pending_ for the next one. Results are judged file by file from modification times, so
 * one failed asset does not hold back the others.
 */
#include "host/desktop/asset_watch.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <vector>

#include "engine/audio/audio_engine.hpp"
#include "engine/base/log.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture_cache.hpp"
#include "engine/scene/layer.hpp"

// POSIX leaves this declaration to the program; it is passed to posix_spawnp so that the build
// runs with the host's environment.
extern char** environ;

namespace fs = std::filesystem;

namespace desktop {
namespace {

// Polling compares every file of the tree: twice a second is quick enough for a person.
constexpr double kPollingInterval = 0.5;
constexpr std::size_t kLongestFault = 200;

std::string shorter(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
  // The dots count towards the limit: a text of 250 bytes keeps its first 197 and ends up at
  // exactly 200.
  if (text.size() > kLongestFault) text = text.substr(0, kLongestFault - 3) + "...";
  return text;
}

// Resolves links, dots and relative parts before comparing, so that two spellings of one file
// match; the tail of a path need not exist.
bool sameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

// The log lines written while `work` runs, the trace's hook still hearing them.
std::vector<std::string> linesLoggedBy(const std::function<void()>& work) {
  std::vector<std::string> lines;
  // Declared before the hook is set, because the lambda refers to it and it is filled by the very
  // call that installs the lambda.
  eng::LogHook previous;
  previous = eng::setLogHook([&](std::string_view line) {
    lines.emplace_back(line);
    if (previous) previous(line);
  });
  work();
  // The lambda refers to locals of this call, so the earlier hook has to be back before they go
  // away.
  eng::setLogHook(std::move(previous));
  return lines;
}

}  // namespace

// The watcher and the log path read the member pipeline_, not the parameter, which has been moved
// from by then; this relies on pipeline_ being declared before them in the class.
AssetWatch::AssetWatch(eng::Engine& engine, AssetPipeline pipeline, Clock clock,
                       FileWatcher::Mode mode)
    : engine_(engine),
      pipeline_(std::move(pipeline)),
      clock_(std::move(clock)),
      watcher_(std::make_unique<FileWatcher>(pipeline_.sources, mode)),
      buildLog_(pipeline_.build / "watch-rebuild.log") {
  eng::log("watch: watching %s (%s); saves are made into %s by `%s --build %s --target %s`",
           pipeline_.sources.c_str(),
           watcher_->mode() == FileWatcher::Mode::Inotify ? "inotify" : "polling",
           pipeline_.tree.c_str(), pipeline_.cmake.c_str(), pipeline_.build.c_str(),
           pipeline_.target.c_str());
}

AssetWatch::~AssetWatch() {
  if (builder_ < 0) return;
  // A rebuild of the tree is safe to stop: its steps rename their results into place.
  ::kill(builder_, SIGTERM);
  // Waiting after the signal reaps the child, so no zombie is left; the destructor blocks until it
  // has gone.
  int status = 0;
  ::waitpid(builder_, &status, 0);
}

// The order is gather changes, collect a finished build, start the next: a build that ends in this
// call can be followed by a new one in the same call.
void AssetWatch::poll() {
  const double now = clock_();
  // With inotify every call asks the watcher. When polling, nextScan_ spaces the scans: one at
  // 10.0 puts off the next until 10.5.
  if (watcher_->mode() == FileWatcher::Mode::Inotify || now >= nextScan_) {
    nextScan_ = now + kPollingInterval;
    for (const fs::path& source : watcher_->changes()) {
      // Sources without a runtime output stop here, which is why later code can dereference
      // outputOf() without a test.
      if (!AssetPipeline::outputOf(source)) continue;
      pending_.insert(source);
      // Every change restarts the quiet time, and that makes a burst one rebuild: saves seen at
      // 1.00 and 1.05 start it no earlier than 1.13.
      lastChange_ = now;
    }
  }
  if (builder_ >= 0) {
    int status = 0;
    // WNOHANG makes this return 0 while the child still runs, so the frame is not held up.
    const pid_t done = ::waitpid(builder_, &status, WNOHANG);
    if (done == builder_ || (done < 0 && errno == ECHILD)) {
      builder_ = -1;
      finishRebuild(done == builder_ || WIFEXITED(status) ? WEXITSTATUS(status) == 0 : false);
    }
  }
  if (builder_ < 0 && !pending_.empty() && now - lastChange_ >= kQuietSeconds) startRebuild();
}

// Hands the waiting sources over to building_ and spawns the build without waiting for it; poll()
// collects its exit. It expects no child to be running.
void AssetWatch::startRebuild() {
  building_ = std::move(pending_);
  // A moved-from set has unspecified contents, so it is emptied explicitly before new saves go
  // into it.
  pending_.clear();
  std::string names;
  for (const fs::path& source : building_) names += (names.empty() ? "" : ", ") + source.string();
  // A new or deleted source changes what the build has to make: only its own full build
  // (which looks for sources again) knows.
  const bool onlyEdits =
      !pipeline_.quick.empty() &&
      std::all_of(building_.begin(), building_.end(), [&](const fs::path& source) {
        std::error_code ec;
        // The quick command serves only if every source still exists and already has an output; a
        // single deleted or never made file sends the whole batch to the full build.
        return fs::exists(pipeline_.sources / source, ec) &&
               fs::exists(pipeline_.tree / *AssetPipeline::outputOf(source), ec);
      });
  eng::log("watch: %s saved; making the tree again%s", names.c_str(),
           onlyEdits ? "" : " (a full build: the sources changed)");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Truncated for each build, so that buildFault() reads only what the latest one said.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, buildLog_.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order they are added: stderr has to be duplicated after stdout is
  // opened on the log, or it would go to the old stdout.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<std::string> words =
      onlyEdits ? pipeline_.quick
                : std::vector<std::string>{pipeline_.cmake, "--build", pipeline_.build.string(),
                                           "--target", pipeline_.target};
  // These pointers lead into the strings of words, which must stay unchanged until the spawn. The
  // list has to end with a null.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = -1;
  // The error number is the return value, not errno, and a command without a slash is looked up in
  // PATH.
  const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) {
    // No child exists, so builder_ stays -1 and finishRebuild() will not run for this batch. Each
    // source gets the same fault, and nothing is tried again until another save.
    for (const fs::path& source : building_) {
      broken_[source] = "cannot run " + words.front() + ": " + std::strerror(failed);
      eng::log("watch: %s: %s", source.c_str(), broken_[source].c_str());
    }
    building_.clear();
    return;
  }
  builder_ = child;
}

void AssetWatch::finishRebuild(bool built) {
  ++rebuilds_;
  for (const fs::path& source : building_) {
    const auto output = AssetPipeline::outputOf(source);
    std::error_code ec;
    const fs::path made = pipeline_.tree / *output;
    const auto sourceTime = fs::last_write_time(pipeline_.sources / source, ec);
    if (ec) continue;  // gone again since it was saved
    const auto madeTime = fs::last_write_time(made, ec);
    std::string fault;
    // An output that is missing or older than its source was not made again, whatever the build's
    // exit status says: a source of 12:00:05 with an output of 12:00:01 goes to buildFault().
    // Equal times count as made.
    if (ec || madeTime < sourceTime)
      fault = buildFault(source);
    else
      fault = apply(made);
    if (fault.empty()) {
      // erase() returns how many entries it removed, so the line is logged only for a file that
      // had a fault.
      if (broken_.erase(source)) eng::log("watch: %s is mended", source.c_str());
      continue;
    }
    broken_[source] = fault;
    eng::log("watch: %s: %s; what was there stays", source.c_str(), fault.c_str());
  }
  if (!built && broken_.empty())
    eng::log("watch: the asset build failed; its output is in %s", buildLog_.c_str());
  building_.clear();
}

std::string AssetWatch::buildFault(const fs::path& source) const {
  // The tool's own words: the line naming the file, else its first error; never the build
  // system's progress lines or its "*** Error" summary.
  std::ifstream in(buildLog_);
  std::string naming, error;
  // The bare file name is searched for, so a line matches whatever folder the tool prints before
  // it.
  const std::string name = source.filename().string();
  for (std::string line; std::getline(in, line);) {
    // "Asset X" is the pipeline's own progress line (after "[ 50%] " in a full build).
    const bool buildSystem = line.starts_with("[") || line.starts_with("Asset ") ||
                             line.find("***") != std::string::npos || line.starts_with("make") ||
                             line.starts_with("gmake") || line.starts_with("ninja");
    if (buildSystem) continue;
    // The first match of each kind is kept, and a line naming the file wins even if an error line
    // came earlier.
    if (naming.empty() && line.find(name) != std::string::npos) naming = line;
    // Leaving out the first letter matches both "Error" and "error".
    if (error.empty() && line.find("rror") != std::string::npos) error = line;
  }
  if (!naming.empty()) return shorter(naming);
  if (!error.empty()) return shorter(error);
  return "the asset build did not make it again (its output: " + buildLog_.string() + ")";
}

// Picks the reload by the output's extension. An empty result is success, and so is an extension
// that has no reload here.
std::string AssetWatch::apply(const fs::path& made) {
  const std::string kind = made.extension().string();
  const std::string shown = made.lexically_relative(pipeline_.tree).string();
  if (kind == ".png") {
    std::string problem;
    const std::size_t replaced = engine_.textures().reloadFile(made, problem);
    if (!problem.empty()) return problem;
    // Told only after the reload succeeded, and only if there is a renderer.
    if (engine_.renderer()) engine_.renderer()->picturesChanged();
    eng::log("watch: %s made again: %zu picture%s on screen take%s its new pixels", shown.c_str(),
             replaced, replaced == 1 ? "" : "s", replaced == 1 ? "s" : "");
    return {};
  }
  if (kind == ".plist") return reloadParticles(made);
  if (kind == ".mp3") {
    engine_.audio().soundFileChanged(made.string());
    eng::log("watch: %s made again: its next play is the new sound", shown.c_str());
    return {};
  }
  if (kind == ".csb") return rebuildScreen(made);
  return {};
}

std::string AssetWatch::reloadParticles(const fs::path& file) {
  eng::Scene* scene = engine_.director().runningScene();
  if (!scene) return {};
  std::vector<eng::ParticleSystem*> systems;
  // Collected first, changed after: the visit walks the live tree.
  scene->visitInDrawOrder([&](eng::Node& node) {
    auto* system = dynamic_cast<eng::ParticleSystem*>(&node);
    if (!system || system->file().empty()) return;
    // The system keeps the name it was loaded by, which has to be resolved to a full path before
    // it can be compared with the remade file.
    const std::string path = engine_.files().fullPathFor(system->file());
    if (!path.empty() && sameFile(path, file)) systems.push_back(system);
  });
  for (eng::ParticleSystem* live : systems) {
    eng::Ref<eng::ParticleSystem> fresh;
    // Loaded into a separate system first: a file that does not parse leaves the live one
    // untouched, and the captured log lines supply the fault.
    const auto lines = linesLoggedBy([&] { fresh = eng::ParticleSystem::create(live->file()); });
    if (!fresh || !fresh->isLoaded())
      return lines.empty() ? "the particle file does not load" : shorter(lines.front());
    // Where it stands, and what the game chose for it over the file, stay.
    const eng::Vec2 at = live->position();
    const auto type = live->positionType();
    // A value that differs from the live system's own config was set after loading. This has to be
    // worked out before init() puts the new config in place.
    const bool typeChosen = type != live->config().positionType;
    const auto blend = live->blendMode();
    const bool blendChosen = blend != live->config().blendMode();
    live->init(fresh->config(), eng::Ref<eng::Texture>(fresh->texture()));
    live->setPosition(at);
    if (typeChosen) live->setPositionType(type);
    if (blendChosen) live->setBlendMode(blend);
    live->resetSystem();
  }
  eng::log("watch: %s made again: %zu particle system%s start%s again with it",
           file.lexically_relative(pipeline_.tree).c_str(), systems.size(),
           systems.size() == 1 ? "" : "s", systems.size() == 1 ? "s" : "");
  return {};
}

std::string AssetWatch::rebuildScreen(const fs::path& file) {
  eng::Director& director = engine_.director();
  eng::Scene* running = director.runningScene();
  const std::string shown = file.lexically_relative(pipeline_.tree).string();
  // remake() gives a function that builds the scene, or an empty one. A screen that has none is
  // not a fault, so the file is not listed as broken.
  if (!running || !running->remake()) {
    eng::log("watch: %s made again; the running screen cannot be built again here", shown.c_str());
    return {};
  }
  // Forgetting comes before the remake, so that the new screen is built from the file as it is
  // now.
  engine_.scenes().forgetAll();
  eng::Ref<eng::Scene> fresh;
  const auto lines = linesLoggedBy([&] { fresh = running->remake()(); });
  // What the screen needs and no longer finds: the old screen goes on rather than a broken one.
  for (const std::string& line : lines)
    if (line.starts_with("missing node:") || line.starts_with("job:") || line.starts_with("scene "))
      return shorter(line);
  // The director gets the new scene only past both checks; on an early return fresh is dropped and
  // the old screen runs on.
  if (!fresh) return "the screen cannot be built from it";
  director.replaceScene(fresh);
  eng::log("watch: %s made again: the screen is built anew from it (its steps start over)",
           shown.c_str());
  return {};
}

std::string AssetWatch::notice() const {
  std::string text;
  for (const auto& [source, fault] : broken_)
    text += (text.empty() ? "" : "\n") + source.string() + ": " + fault;
  return text;
}

}  // namespace desktop
