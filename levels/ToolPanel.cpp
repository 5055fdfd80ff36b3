// The frame's tool panel (levels 1 and 2) and the tools the player holds: which slot or tool a
// touch takes, and how a tool let go short of its goal goes home.
#include "levels/JobScene.hpp"

#include <string>

namespace {

// Seconds a released tool takes to glide home, and the pause after it before the tool or its
// button calls for attention again.
constexpr double kHomeTime = 0.4;
constexpr double kRestoreWait = 0.2;

}  // namespace

// Sets the slot up to bring a tool in with an entry animation. The tool's own slot pointer is left
// alone, so unless holds() has set it, a grab tests the tool's node and not the button.
void JobScene::PanelSlot::brings(HeldTool& what, const char* entryAnimation, bool onLayer, bool withBurst) {
  tool = &what;
  entry = entryAnimation;
  entryOnLayer = onLayer;
  burst = withBurst;
}

// Sets the slot up as the tool's resting place: a null entry makes touchPanel() skip the bringing
// step, and the back pointer makes grabs and releases work on the button. The tool keeps this
// slot's address, so the slot must not move afterwards.
void JobScene::PanelSlot::holds(HeldTool& what) {
  tool = &what;
  entry = nullptr;
  what.slot = this;
}

// Slots count from 0 and the scene's buttons from 1, so slots[0] takes "btn1" and the "item" below
// it.
void JobScene::lookUpPanel(std::span<PanelSlot> slots) {
  eng::Node* grid = node("grid");
  for (std::size_t i = 0; i < slots.size(); ++i) {
    slots[i].node = node(grid, "btn" + std::to_string(i + 1));
    slots[i].icon = node(slots[i].node, "item");
  }
}

void JobScene::lookUpLitter(std::span<Litter> pieces, const char* prefix) {
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    pieces[i].node = node(prefix + std::to_string(i + 1));
    // The home position is read at lookup, so this has to run before any piece is moved.
    if (pieces[i].node) pieces[i].home = pieces[i].node->position();
  }
}

// The panel slides in after 2.0 s and the first slot is readied 2.4 s later, 4.4 s after the
// start. The slot is captured by reference and must outlive the action.
eng::Ref<eng::Action> JobScene::panelOpening(PanelSlot& first) {
  return steps({wait(2.0), call([this] {
                  mainPlay("gridIn");
                  playEffect("sounds/at plane cleanup.mp3", false);
                }),
                wait(2.4), call([this, &first] { readySlot(first); })});
}

// Returns true only when litter was picked up. A grabbed tool shows in its dragging flag instead,
// and the scan goes on to the other slots.
bool JobScene::touchPanel(std::span<PanelSlot> slots, eng::Vec2 p, const eng::Touch& touch) {
  for (PanelSlot& slot : slots) {
    if (slot.bin) {
      if (slot.ready && containsTouch(slot.node, touch)) {
        // Cleared first, so a second touch on the button cannot bring the bin again.
        slot.ready = false;
        bringBin(slot.node, *slot.bin);
      }
      if (pickUpLitter(*slot.bin, p)) return true;
      continue;
    }
    if (!slot.tool) continue;
    HeldTool& tool = *slot.tool;
    if (slot.entry && slot.ready && containsTouch(slot.node, touch)) {
      slot.ready = false;
      // The tool becomes ready through the callback, not here, so the touch that calls it in does
      // not also make it grabbable.
      bringFromSlot(slot.node, slot.entryOnLayer ? static_cast<eng::Node*>(this) : tool.node, slot.entry, slot.burst,
                    [this, &tool] { readyTool(tool); });
    }
    grabIfTouched(tool, p, touch);
  }
  return false;
}

// Takes the tool if it is ready and touched: on its button when it rests in a slot, on its own
// node otherwise.
bool JobScene::grabIfTouched(HeldTool& tool, eng::Vec2 p, const eng::Touch& touch) {
  if (!tool.ready) return false;
  if (tool.slot ? !containsTouch(tool.slot->node, touch) : !contains(tool.node, p)) return false;
  playEffect("sounds/selection.mp3", false);
  if (tool.slot) {
    tool.slot->node->stopAllActions();
    swapSlotIcon(tool, true);
  }
  // A target counts as not yet done while its opacity is above 50.
  for (RubTarget& target : tool.hints)
    if (target.hint && target.node && target.node->opacity() > 50) target.hint->setVisible(true);
  // A pulse is stopped here; a blink gives way to the held pose.
  if (!tool.slot && !tool.rules.blink) tool.node->stopAllActions();
  // A released tool stays ready, so it can be caught on its way home; the rest of that journey
  // would work against the finger.
  cancelRelease(tool.node);
  if (tool.rules.hand) showHand(*tool.rules.hand);
  tool.dragging = true;
  // A negative holdFrame means the tool has no held pose.
  if (tool.rules.holdFrame >= 0) mainHold(tool.rules.holdFrame);
  return true;
}

// Draws attention to whatever the player has to touch, then lets grabIfTouched() accept it.
void JobScene::readyTool(HeldTool& tool) {
  if (tool.slot) {
    pulse(tool.slot->node);
  } else if (tool.rules.blink) {
    mainLoop(tool.rules.blink);
  } else {
    pulse(tool.node);
  }
  tool.ready = true;
}

// Shows either the icon or the tool, never both. The tool must have a slot; the icon may be
// missing.
void JobScene::swapSlotIcon(HeldTool& tool, bool toolShown) {
  if (eng::Node* icon = tool.slot->icon) icon->setVisible(!toolShown);
  tool.node->setVisible(toolShown);
}

void JobScene::moveSpray(HeldTool& spray, eng::Node* spot, eng::Vec2 p, HeldTool& next) {
  if (!spray.dragging) return;
  spray.node->setPosition(p);
  if (!overlaps(spray.node, spot)) return;
  hideHand();
  // Both flags drop before the spraying starts, so later moves return at the top, a release skips
  // the spray and it cannot be grabbed again.
  spray.ready = spray.dragging = false;
  // Spraying starts at 0.3 s, the completion cue comes at 8.3 s and the next tool is ready at 8.8
  // s.
  spray.node->runAction(steps({wait(0.3), call([this] {
                                 mainPlay("sprayMove");
                                 playEffect("sounds/spray.mp3", true);
                               }),
                               wait(8.0), call([this] { completionCue(smallBurst(), true); }), wait(0.5),
                               call([this, &next] {
                                 expressionCue();
                                 readyTool(next);
                               })}));
}

void JobScene::releaseTools(std::span<HeldTool> tools) {
  for (HeldTool& tool : tools) {
    if (!tool.dragging) continue;
    hideHand();
    if (tool.dust) tool.dust->stopSystem();
    for (RubTarget& target : tool.hints)
      if (target.hint) target.hint->setVisible(false);
    // The ready flag is kept, so the tool can be grabbed again at once.
    tool.dragging = false;

    const HoldRules& rules = tool.rules;
    eng::Ref<eng::Action> back;
    if (PanelSlot* slot = tool.slot) {
      HeldTool* held = &tool;
      // The choice is when the icon returns: with iconBackLate at 0.6 s, together with the pulse;
      // otherwise at 0.4 s, as the tool arrives, with the pulse following at 0.6 s.
      if (rules.iconBackLate) {
        back = steps({moveTo(kHomeTime, rules.home), wait(kRestoreWait), call([this, held, slot] {
                        swapSlotIcon(*held, false);
                        pulse(slot->node);
                      })});
      } else {
        back = steps({moveTo(kHomeTime, rules.home), call([held] { swapSlotIcon(*held, false); }), wait(kRestoreWait),
                      call([this, slot] { pulse(slot->node); })});
      }
    } else if (rules.blink) {
      back = steps({moveTo(kHomeTime, rules.home), wait(kRestoreWait), call([this, blink = rules.blink] { mainLoop(blink); })});
    } else {
      eng::Node* node = tool.node;
      back = steps({moveTo(kHomeTime, rules.home), wait(kRestoreWait), call([this, node] { pulse(node); })});
    }
    runRelease(tool.node, back);
  }
}
