/*
 * Typed access to the engine's settings store; each read passes the key's own fallback along, so
 * callers never supply one.
 */
#include "core/SettingsKeys.hpp"

#include "engine/platform/engine.hpp"

namespace keys {
namespace {
// Fetched on every call rather than cached, so the current engine's store is used.
eng::SettingsStore& store() { return eng::Engine::current().settings(); }
}  // namespace

bool read(const BoolKey& key) { return store().getBool(key.name, key.absent); }
std::int32_t read(const IntKey& key) { return store().getInt(key.name, key.absent); }
std::string read(const StringKey& key) { return store().getString(key.name, key.absent); }
void write(const BoolKey& key, bool value) { store().setBool(key.name, value); }
void write(const IntKey& key, std::int32_t value) { store().setInt(key.name, value); }
void write(const StringKey& key, const std::string& value) { store().setString(key.name, value); }

}  // namespace keys
