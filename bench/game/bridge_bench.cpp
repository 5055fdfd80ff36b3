// The host bridge: an incoming message parsed and applied, and an outgoing envelope built.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/HostBridge.hpp"
#include "engine/all.hpp"

namespace {

// The engine gets a settings file of its own in the temporary folder. The message is built once,
// so the loop times only receive.
void BM_IncomingMessageParsedAndApplied(benchmark::State& state) {
  eng::setLogToStderr(false);
  eng::Engine engine({std::filesystem::temp_directory_path() / "bellhop-bridge-bench" / "settings.json"});
  const std::string message =
      R"({"calling_method_name":"returnFromUnity","calling_method_params":{"bundleid":"21"}})";
  for (auto _ : state) HostBridge::receive(message);
}
BENCHMARK(BM_IncomingMessageParsedAndApplied);

// The parameters are built outside the loop and passed by pointer, so only building the envelope
// is timed; DoNotOptimize keeps its unused result from being discarded.
void BM_OutgoingEnvelopeBuilt(benchmark::State& state) {
  const HostBridge::Params params{{"bundleid", "loadADMob"}};
  for (auto _ : state) benchmark::DoNotOptimize(HostBridge::envelope("loadAdMobBanner", &params));
}
BENCHMARK(BM_OutgoingEnvelopeBuilt);

}  // namespace
