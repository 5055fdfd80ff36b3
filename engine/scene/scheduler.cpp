/*
 * Keeps at most one update per node and passes it the clock time since its last turn. Entries are
 * erased only outside the update loop; unscheduling during it just blanks the node, and the blanks
 * are swept when the loop ends.
 */
#include "engine/scene/scheduler.hpp"

#include <algorithm>

#include "engine/scene/node.hpp"

namespace eng {

void Scheduler::scheduleUpdate(Node* node, Update update) {
  if (!node || !update) return;
  for (auto& e : entries_) {
    if (e.node == node) {
      e.update = std::move(update);
      return;
    }
  }
  // Time counts from the latest update's clock, so an entry added during a pass gets a dt of 0
  // there and first runs in a later one.
  entries_.push_back({node, std::move(update), now_, node->isRunning()});
  node->hasScheduledUpdate_ = true;
}

void Scheduler::unscheduleUpdate(Node* node) {
  for (auto& e : entries_) {
    if (e.node == node) {
      e.node = nullptr;
      needsSweep_ = true;
    }
  }
  if (node) node->hasScheduledUpdate_ = false;
  if (!updating_ && needsSweep_) {
    std::erase_if(entries_, [](const Entry& e) { return e.node == nullptr; });
    needsSweep_ = false;
  }
}

bool Scheduler::isScheduled(const Node* node) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [node](const Entry& e) { return e.node == node; });
}

void Scheduler::update(double now) {
  now_ = now;
  updating_ = true;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (!e.node) continue;
    const bool running = e.node->isRunning();
    if (!running || !e.wasRunning) {  // off the stage, or just back on it: no time passes
      e.wasRunning = running;
      e.last = now;
      continue;
    }
    const double dt = now - e.last;
    e.last = now;
    if (dt <= 0.0) continue;
    Ref<Node> keep(e.node);
    // The call may also grow entries_ and leave e dangling, so e is not touched after it.
    auto fn = e.update;  // the update may reschedule or unschedule itself
    fn(dt);
  }
  updating_ = false;
  if (needsSweep_) {
    std::erase_if(entries_, [](const Entry& e) { return e.node == nullptr; });
    needsSweep_ = false;
  }
}

}  // namespace eng
