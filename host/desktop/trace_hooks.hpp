// Connects a trace writer to everything the engine reports: the host channel both ways, scene
// changes, audio requests, settings writes, captures and the log (passed on to the hook that
// was there before). Touches, keys and addresses are traced by the host parts that handle them.
#pragma once

#include "engine/base/log.hpp"
#include "engine/platform/engine.hpp"
#include "host/desktop/trace_writer.hpp"

namespace desktop {

class TraceHooks {
 public:
  TraceHooks(eng::Engine& engine, TraceWriter& trace);
  // Disconnects, so nothing reaches the writer after the run's last line.
  ~TraceHooks();
  TraceHooks(const TraceHooks&) = delete;
  TraceHooks& operator=(const TraceHooks&) = delete;

 private:
  eng::Engine& engine_;
  eng::LogHook previousLogHook_;
};

}  // namespace desktop
