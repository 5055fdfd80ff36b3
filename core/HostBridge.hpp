// The game's side of the JSON message bridge to the host app. Every message is one JSON object:
// "calling_method_name" and, only when parameters are given, "calling_method_params" (an object
// of strings). Outgoing text is compact with non-ASCII escaped.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace HostBridge {

using Params = std::vector<std::pair<std::string, std::string>>;

// The envelope text; empty when the name is empty (such a message is never sent).
std::string envelope(const std::string& name, const Params* params);
// Sends a message to the host (nothing for an empty name).
void sendMessage(const std::string& name);
void sendMessageWithParams(const std::string& name, const Params& params);

// A message from the host, on the main thread: "returnFromUnity" and "returnFromBanner" update
// the settings; every other name is ignored. Text that is not JSON is reported and dropped.
void receive(const std::string& json);

// Connects receive() to the engine's host channel.
void install();

}  // namespace HostBridge
