// Per-frame updates for nodes that simulate something every frame (particle systems). An update
// gets the exact clock time since its previous call, runs only while its node is on the stage
// (time off the stage does not count), and goes when the node is cleaned up or destroyed.
// Game code times everything with actions instead.
#pragma once

#include <functional>
#include <vector>

namespace eng {

class Node;

class Scheduler {
 public:
  using Update = std::function<void(double dt)>;

  // Replaces an earlier update of the same node.
  void scheduleUpdate(Node* node, Update update);
  void unscheduleUpdate(Node* node);
  bool isScheduled(const Node* node) const;
  // Runs every due update, in scheduling order, up to clock time `now`.
  void update(double now);

 private:
  struct Entry {
    Node* node;
    Update update;
    double last;
    bool wasRunning;
  };
  std::vector<Entry> entries_;
  double now_ = 0.0;
  bool updating_ = false;
  bool needsSweep_ = false;
};

}  // namespace eng
