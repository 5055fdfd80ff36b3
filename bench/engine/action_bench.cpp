// Cost of stepping running actions: 10,000 actions (waits, moves and scales inside sequences,
// eased sequences and endless repeats) spread over 2,500 nodes of a running scene.
#include <benchmark/benchmark.h>

#include "engine/all.hpp"

namespace {

using namespace eng;

Ref<Action> mixedAction(int i) {
  switch (i % 4) {
    case 0:  // the attention pulse
      return RepeatForever::create(Eased::create(
          Easing::BounceInOut, Sequence::create({Wait::create(0.3), ScaleTo::create(0.3, 1.1f),
                                                 Wait::create(0.3), ScaleTo::create(0.3, 1.0f)})));
    case 1:  // the shake
      return RepeatForever::create(
          Sequence::create({MoveBy::create(0.2, {2, -5}), MoveBy::create(0.2, {-2, 5})}));
    case 2:  // a long step sequence
      return Sequence::create(
          {Wait::create(0.5), MoveTo::create(1e6, {100, 100}), Call::create([] {})});
    default:
      return RepeatForever::create(Sequence::create(
          {MoveTo::create(0.4, {10, 20}), Wait::create(0.2), MoveTo::create(0.4, {0, 0}),
           ScaleTo::create(0.25, 1.2f, 0.9f), Call::create([] {})}));
  }
}

void BM_UpdateTenThousandActions(benchmark::State& state) {
  setLogToStderr(false);
  Engine engine;
  engine.director().setAnimationInterval(1.0 / 30.0);
  auto scene = Scene::create();
  auto layer = Layer::create();
  scene->addChild(layer);
  engine.director().runWithScene(scene);
  constexpr int kActions = 10000;
  Ref<Node> node;
  for (int i = 0; i < kActions; ++i) {
    if (i % 4 == 0) {
      node = Node::create();
      layer->addChild(node);
    }
    node->runAction(mixedAction(i));
  }
  for (auto _ : state) engine.director().stepFrame();
  // items_per_second counts stepped actions: 1e9 / it is the cost per action in ns.
  state.SetItemsProcessed(state.iterations() * kActions);
  state.counters["running"] = static_cast<double>(engine.actions().numberOfRunningActions());
}
BENCHMARK(BM_UpdateTenThousandActions)->Unit(benchmark::kMicrosecond);

}  // namespace
