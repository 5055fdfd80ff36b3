// Runs every action of every node. Actions are kept per node (the node points at its entry) so
// adding, stopping and pausing cost no lookup. An action counts its time from the clock time it
// was added at; actions of a node that is off the stage wait without counting.
//
// Stopping actions or destroying nodes from inside an action's step is safe: removed actions
// are skipped at once and swept after the update.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/action/action.hpp"

namespace eng {

class Node;

struct ActionEntry {
  Node* target = nullptr;            // null once the node has gone
  std::vector<Ref<Action>> actions;  // a removed action leaves a null slot until the sweep
  bool paused = false;
  bool hasHoles = false;
};

class ActionManager {
 public:
  ActionManager() = default;
  ~ActionManager();
  ActionManager(const ActionManager&) = delete;
  ActionManager& operator=(const ActionManager&) = delete;

  // Refused with a log line: no action, no target, or an action already running.
  bool addAction(Action* action, Node* target, bool paused);
  void removeAction(Action* action);
  void removeActionByTag(int tag, Node* target);
  void removeAllActionsFromTarget(Node* target);
  void removeAllActions();
  std::size_t numberOfRunningActions(const Node* target) const;
  std::size_t numberOfRunningActions() const;

  void pauseTarget(Node* target);
  void resumeTarget(Node* target);

  // The clock time new actions start counting from.
  double now() const { return now_; }
  // Steps every running action up to clock time `now`.
  void update(double now);

 private:
  ActionEntry* entryFor(Node* target);
  void sweep();

  std::vector<ActionEntry*> entries_;
  double now_ = 0.0;
  bool updating_ = false;
  bool needsSweep_ = false;
};

}  // namespace eng
