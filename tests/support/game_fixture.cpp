/*
 * Adds the asset search folders to the engine fixture, and two recorders that fill in call order:
 * sent for host messages, writes for settings. The base SetUp runs first because it creates the
 * engine used here.
 */
#include "support/game_fixture.hpp"

#include <jansson.h>

namespace testing_support {

void GameTest::SetUp() {
  EngineTest::SetUp();
  engine().files().setResourceRoot(BELLHOP_ASSET_ROOT);
  for (const char* folder : {"Armatures", "misc", "scenes", "sounds", "starsPop", "promotion"})
    engine().files().addSearchPath(folder);
  engine().host().setSender([this](const std::string& json) { sent.push_back(json); });
  engine().settings().setWriteObserver([this](const std::string& key, const eng::SettingValue& v) {
    std::string text;
    // Quotes keep text apart from numbers: the string 1 is recorded as key="1", the integer as
    // key=1.
    if (const bool* b = std::get_if<bool>(&v)) text = *b ? "true" : "false";
    else if (const std::int32_t* i = std::get_if<std::int32_t>(&v)) text = std::to_string(*i);
    else text = "\"" + std::get<std::string>(v) + "\"";
    writes.push_back(key + "=" + text);
  });
}

std::vector<std::string> GameTest::sentNames() const {
  std::vector<std::string> names;
  for (const auto& text : sent) {
    json_t* root = json_loads(text.c_str(), 0, nullptr);
    const char* name = json_string_value(json_object_get(root, "calling_method_name"));
    // Copied before the decref frees root, which owns the characters.
    names.emplace_back(name ? name : "?");
    json_decref(root);
  }
  return names;
}

}  // namespace testing_support
