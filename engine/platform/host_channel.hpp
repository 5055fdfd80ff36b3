// The line between the game and its host (the phone's Java side, or the desktop host standing in
// for it). The game sends JSON text at once through the host's sender; the host's messages may
// come from any thread and are queued, then handed to the game on the main thread at the start
// of the next frame.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

class HostChannel {
 public:
  using Handler = std::function<void(const std::string& json)>;
  // Sees every message both ways (outgoing = from the game), on the main thread.
  using Observer = std::function<void(bool outgoing, const std::string& json)>;

  // The host's side: receives what the game sends.
  void setSender(Handler sender) { sender_ = std::move(sender); }
  // The game's side: receives what the host posts.
  void setReceiver(Handler receiver) { receiver_ = std::move(receiver); }
  void setObserver(Observer observer) { observer_ = std::move(observer); }

  // Main thread: game to host.
  void send(const std::string& json);
  // Any thread: host to game, delivered by deliverPending().
  void post(std::string json);
  // Main thread, at frame start: hands every queued message to the game in arrival order.
  void deliverPending();
  std::size_t pendingCount() const;

 private:
  Handler sender_;
  Handler receiver_;
  Observer observer_;
  mutable std::mutex mutex_;
  std::vector<std::string> queue_;
};

}  // namespace eng
