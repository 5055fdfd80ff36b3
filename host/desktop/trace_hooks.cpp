/*
 * Sets an observer on each engine part that forwards its reports to the trace writer, and puts
 * empty ones in their place on destruction. The lambdas hold the writer by reference and the
 * destructor uses the engine, so both must outlive this object.
 */
#include "host/desktop/trace_hooks.hpp"

#include "host/desktop/node_locator.hpp"

namespace desktop {

TraceHooks::TraceHooks(eng::Engine& engine, TraceWriter& trace) : engine_(engine) {
  engine.host().setObserver([&trace](bool outgoing, const std::string& json) {
    if (outgoing)
      trace.hostOut(json);
    else
      trace.hostIn(json);
  });
  engine.director().setSceneObserver([&trace](eng::SceneEvent event, eng::Scene& scene) {
    if (event == eng::SceneEvent::Entered)
      trace.sceneEnter(screenName(scene));
    else
      trace.sceneReady(screenName(scene));
  });
  engine.audio().setObserver([&trace](const eng::AudioRequest& r) { trace.audio(r); });
  engine.settings().setWriteObserver(
      [&trace](const std::string& key, const eng::SettingValue& value) { trace.set(key, value); });
  engine.setCaptureObserver(
      [&trace](bool ok, const std::string& path) { trace.capture(path, ok); });
  // The engine still prints every line to standard error, and a hook set before (a test's)
  // still hears every line.
  previousLogHook_ = eng::setLogHook([this, &trace](std::string_view line) {
    trace.log(line);
    if (previousLogHook_) previousLogHook_(line);
  });
}

TraceHooks::~TraceHooks() {
  // The current hook captures this object, so the earlier one must be back in place before the
  // object is gone.
  eng::setLogHook(std::move(previousLogHook_));
  engine_.host().setObserver({});
  engine_.director().setSceneObserver({});
  engine_.audio().setObserver({});
  engine_.settings().setWriteObserver({});
  engine_.setCaptureObserver({});
}

}  // namespace desktop
