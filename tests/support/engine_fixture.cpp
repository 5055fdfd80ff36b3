/*
 * Gives each test its own engine, with a settings file in an emptied folder named after the test.
 * Log lines are diverted into `logs` before the engine is built, so its start-up messages can be
 * checked too. TearDown() then puts the previous log hook back for whatever runs next.
 */
#include "support/engine_fixture.hpp"

#include "support/test_dirs.hpp"

namespace testing_support {

std::filesystem::path scratchDirectory(const std::string& name) {
  return freshTestDir(name);
}

void EngineTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  // Parameterised tests have slashes in their names, which would otherwise make nested folders:
  // "A/B.C/0" becomes "A_B.C_0".
  for (char& c : name)
    if (c == '/') c = '_';
  eng::setLogToStderr(false);
  previousHook_ = eng::setLogHook([this](std::string_view line) { logs.emplace_back(line); });
  engine_ =
      std::make_unique<eng::Engine>(eng::Engine::Options{scratchDirectory(name) / "settings.json"});
  director().setAnimationInterval(1.0 / 30.0);
  engine().view().setDesignResolution({960, 640}, eng::ResolutionPolicy::ExactFit);
  engine().view().setFrameSize({960, 640});
}

void EngineTest::TearDown() {
  // The engine goes first, so anything it logs while closing still reaches this fixture's hook.
  engine_.reset();
  eng::setLogHook(std::move(previousHook_));
  eng::setLogToStderr(true);
}

eng::Layer* EngineTest::showLayer() {
  auto scene = eng::Scene::create();
  auto layer = eng::Layer::create();
  scene->addChild(layer);
  director().runWithScene(scene);
  return layer;
}

// Counts matching lines, not matches: a line holding the text twice adds one.
int EngineTest::logCount(const std::string& needle) const {
  int n = 0;
  for (const auto& l : logs)
    if (l.find(needle) != std::string::npos) ++n;
  return n;
}

}  // namespace testing_support
