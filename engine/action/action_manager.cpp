/*
 * Keeps one entry per node with actions and steps them all against a shared clock. addAction()
 * stamps an action with the current clock time, and update() later passes the difference as dt.
 * Removal only empties a slot or clears an entry's target; sweep() does the erasing and deleting,
 * at once when no update is running and otherwise when it ends. The loops in update() therefore
 * never have an entry freed or a slot shifted under them.
 */
#include "engine/action/action_manager.hpp"

#include <algorithm>

#include "engine/base/log.hpp"
#include "engine/scene/node.hpp"

namespace eng {

ActionManager::~ActionManager() {
  removeAllActions();
  for (ActionEntry* e : entries_) {
    if (e->target) e->target->actionEntry_ = nullptr;
    delete e;
  }
}

ActionEntry* ActionManager::entryFor(Node* target) {
  if (!target->actionEntry_) {
    auto* e = new ActionEntry;
    e->target = target;
    target->actionEntry_ = e;
    entries_.push_back(e);
  }
  return target->actionEntry_;
}

bool ActionManager::addAction(Action* action, Node* target, bool paused) {
  if (!action) {
    log("runAction: no action given; ignored");
    return false;
  }
  if (!target) {
    log("runAction: an action needs a node to run on; ignored");
    return false;
  }
  if (action->isRunning() && !action->isDone()) {
    log("runAction: the action is already running; refused");
    return false;
  }
  ActionEntry* e = entryFor(target);
  // The flag belongs to the entry, so the latest call decides it for every action of the node.
  e->paused = paused;
  e->actions.emplace_back(action);
  // An action added when the clock stands at 2.0 and first updated at 2.5 gets a dt of 0.5.
  action->lastStepTime_ = now_;
  action->start(target);
  return true;
}

void ActionManager::removeAction(Action* action) {
  if (!action || !action->target()) return;
  ActionEntry* e = action->target()->actionEntry_;
  if (!e) return;
  for (auto& slot : e->actions) {
    if (slot.get() == action) {
      Ref<Action> keep = slot;  // stop() may run while we still use it
      slot = nullptr;
      e->hasHoles = needsSweep_ = true;
      keep->stop();
      break;
    }
  }
  if (!updating_) sweep();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  if (!target || !target->actionEntry_) return;
  for (auto& slot : target->actionEntry_->actions) {
    if (slot && slot->tag() == tag) {
      // Only the first match is removed. The loop must end here, because outside an update the
      // sweep may just have deleted the entry it walks.
      removeAction(slot);
      return;
    }
  }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  ActionEntry* e = target ? target->actionEntry_ : nullptr;
  if (!e) return;
  for (auto& slot : e->actions) {
    if (!slot) continue;
    Ref<Action> keep = std::move(slot);
    slot = nullptr;
    keep->stop();
  }
  // The entry itself goes at the sweep; the node forgets it now.
  e->target = nullptr;
  // An action added to this node before the sweep thus gets a fresh entry instead of one about to
  // be deleted.
  target->actionEntry_ = nullptr;
  e->hasHoles = needsSweep_ = true;
  if (!updating_) sweep();
}

void ActionManager::removeAllActions() {
  // Walks a copy, since each removal may sweep and shrink entries_.
  for (ActionEntry* e : std::vector<ActionEntry*>(entries_))
    if (e->target) removeAllActionsFromTarget(e->target);
}

std::size_t ActionManager::numberOfRunningActions(const Node* target) const {
  const ActionEntry* e = target ? target->actionEntry_ : nullptr;
  if (!e) return 0;
  return static_cast<std::size_t>(std::count_if(e->actions.begin(), e->actions.end(),
                                                [](const auto& a) { return a != nullptr; }));
}

std::size_t ActionManager::numberOfRunningActions() const {
  std::size_t n = 0;
  for (const ActionEntry* e : entries_)
    if (e->target) n += numberOfRunningActions(e->target);
  return n;
}

void ActionManager::pauseTarget(Node* target) {
  if (target && target->actionEntry_) target->actionEntry_->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
  ActionEntry* e = target ? target->actionEntry_ : nullptr;
  // Actions that were not paused keep their stamps; restamping them would drop time they are still
  // owed.
  if (!e || !e->paused) return;
  e->paused = false;
  // Time spent off the stage does not count.
  for (auto& a : e->actions)
    if (a) a->lastStepTime_ = now_;
}

void ActionManager::update(double now) {
  now_ = now;
  updating_ = true;
  // Entries added during the update are stepped too, but their actions start at `now` and so
  // get no time until the next frame.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // Entries are heap objects, so this pointer survives entries_ reallocating when a step adds an
    // action to another node. The loops use indices for the same reason.
    ActionEntry* e = entries_[i];
    if (!e->target || e->paused) continue;
    Ref<Node> keepTarget(e->target);  // a step may drop the last other reference to it
    for (std::size_t k = 0; k < e->actions.size(); ++k) {
      Action* a = e->actions[k];
      if (!a) continue;
      const double dt = now - a->lastStepTime_;
      if (dt <= 0.0) continue;
      a->lastStepTime_ = now;
      // The step may remove its own action from the slot, which could otherwise free it while it
      // runs.
      Ref<Action> keepAction(a);
      a->step(dt);
      // The entry may have lost its target, or this slot its action, during the step.
      if (e->target && k < e->actions.size() && e->actions[k].get() == a && a->isDone()) {
        e->actions[k] = nullptr;
        e->hasHoles = needsSweep_ = true;
        a->stop();
      }
      // A step may have cleared or paused the whole node, and its remaining actions must then not
      // run this frame.
      if (!e->target || e->paused) break;
    }
  }
  updating_ = false;
  if (needsSweep_) sweep();
}

// Compacts entries_ in place, moving survivors forward and cutting the tail. A node whose last
// action went loses its pointer before the entry is deleted.
void ActionManager::sweep() {
  needsSweep_ = false;
  auto keep = entries_.begin();
  for (ActionEntry* e : entries_) {
    if (e->hasHoles) {
      std::erase(e->actions, nullptr);
      e->hasHoles = false;
    }
    if (!e->target || e->actions.empty()) {
      if (e->target) e->target->actionEntry_ = nullptr;
      delete e;
      continue;
    }
    *keep++ = e;
  }
  entries_.erase(keep, entries_.end());
}

}  // namespace eng
