// Turns what happens in a run into trace lines (docs/trace-format.md): one compact JSON object
// a line with the game time "t", the event name "ev" and the event's fields.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/audio_request.hpp"
#include "engine/base/geometry.hpp"
#include "engine/input/event_dispatcher.hpp"
#include "engine/store/settings_store.hpp"

namespace desktop {

class TraceWriter {
 public:
  // Receives each finished line, without its newline.
  using Sink = std::function<void(std::string_view line)>;
  // The game time events are stamped with.
  using Clock = std::function<double()>;

  TraceWriter(Sink sink, Clock clock);
  ~TraceWriter();
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  // A host message; a text (or a string in it) longer than eng::kExcerptBytes is cut.
  void hostOut(const std::string& json);
  void hostIn(const std::string& json);
  void sceneEnter(const std::string& screen);
  void sceneReady(const std::string& screen);
  // Music, its volume, effects and stopping every effect; other requests write nothing.
  void audio(const eng::AudioRequest& request);
  void set(const std::string& key, const eng::SettingValue& value);
  void url(const std::string& url);
  void capture(const std::string& file, bool ok);
  void log(std::string_view text);
  void touch(eng::TouchPhase phase, eng::Vec2 point);
  void key(eng::KeyCode key);
  // The last line: the writer ignores everything after it.
  void quit(int status);

 private:
  struct Line;
  Line& begin(const char* event);
  void emit();

  Sink sink_;
  Clock clock_;
  std::unique_ptr<Line> line_;  // reused, so a line costs no allocation
  bool closed_ = false;
};

}  // namespace desktop
