// The game's controls as a person (through the window) or a script works them: the finger, the
// back key, messages from the host, the trip to the background and back, and shots. Every
// touch and key goes into the trace, and every input to the observer (the recorder).
#pragma once

#include <filesystem>

#include "engine/platform/engine.hpp"
#include "host/desktop/controls_observer.hpp"
#include "host/desktop/frame_painter.hpp"
#include "host/desktop/host_stand_in.hpp"
#include "host/desktop/script_target.hpp"
#include "host/desktop/trace_writer.hpp"

namespace desktop {

class GameControls final : public ScriptTarget {
 public:
  // `trace` may be null; `shots` is the folder shots are written to ("" is the current one).
  GameControls(eng::Engine& engine, HostStandIn& host, FramePainter& painter, TraceWriter* trace,
               std::filesystem::path shots);

  void touch(eng::TouchPhase phase, eng::Vec2 point) override;
  void key(eng::KeyCode key) override;
  void hostMessage(const std::string& json) override;
  void background() override;
  void foreground() override;
  std::optional<eng::Vec2> locate(const std::vector<std::string>& path) override;
  std::string shot(const std::string& file) override;
  std::string dump(const std::string& file) override;
  // A picture the host takes of its own accord (--shots-every): not an input, so the observer
  // does not hear of it and a recording does not repeat it.
  std::string frameShot(const std::string& file);

  bool inBackground() const { return background_; }
  const std::filesystem::path& shotsFolder() const { return shots_; }
  // May be null; it must outlive the controls' use.
  void setObserver(ControlsObserver* observer) { observer_ = observer; }

 private:
  eng::Engine& engine_;
  HostStandIn& host_;
  FramePainter& painter_;
  TraceWriter* trace_;
  std::filesystem::path shots_;
  ControlsObserver* observer_ = nullptr;
  bool background_ = false;

  std::string takeShot(const std::string& file, bool observed);
};

}  // namespace desktop
