// Cost of one touch (began, moved, ended) through 200 node-bound listeners of a running scene:
// each does the usual hit test, and only the bottom-most node is under the finger.
#include <benchmark/benchmark.h>

#include "engine/all.hpp"

namespace {

using namespace eng;

// One iteration is one whole touch. The scene is built outside the timed loop, so only dispatching
// is measured.
void BM_TouchThroughTwoHundredListeners(benchmark::State& state) {
  setLogToStderr(false);
  Engine engine;
  auto scene = Scene::create();
  auto layer = Layer::create();
  scene->addChild(layer);
  engine.director().runWithScene(scene);
  int claims = 0;
  for (int i = 0; i < 200; ++i) {
    auto node = Node::create();
    node->setContentSize({20, 20});
    // The target covers the touch at (500, 300). The other nodes start no higher than y = 4 * 24 =
    // 96 and are 20 tall, so none of them reaches it.
    if (i == 0)
      node->setPosition(490, 290);
    else
      node->setPosition(static_cast<float>(i % 40) * 24, static_cast<float>(i / 40) * 24);
    // Order -1 puts the target below the rest, which use 0 to 6, so its listener is asked last.
    layer->addChild(node, i == 0 ? -1 : i % 7);
    auto listener = TouchListener::create();
    listener->swallowTouches = true;
    Node* raw = node;
    listener->onBegan = [raw, &claims](Touch& t) {
      const bool hit =
          raw->boundingBox().containsPoint(raw->parent()->convertToNodeSpace(t.location));
      claims += hit;
      return hit;
    };
    listener->onMoved = [](Touch&) {};
    listener->onEnded = [](Touch&) {};
    engine.events().addListener(listener, node);
  }
  for (auto _ : state) {
    engine.events().dispatchTouch(TouchPhase::Began, 1, {500, 300});
    engine.events().dispatchTouch(TouchPhase::Moved, 1, {505, 300});
    engine.events().dispatchTouch(TouchPhase::Ended, 1, {505, 300});
  }
  // Exactly one claim per touch is expected; any other total means the wrong path was timed.
  if (claims != static_cast<int>(state.iterations())) state.SkipWithError("the bottom node missed");
}
BENCHMARK(BM_TouchThroughTwoHundredListeners)->Unit(benchmark::kMicrosecond);

}  // namespace
