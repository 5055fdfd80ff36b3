/*
 * Plays commands on a ScriptTarget, driven by the times passed to advance(). A command that takes
 * no time is finished within start(); wait, drag and rub leave an Active behind, which proceed()
 * carries on over later calls until their time is up. One call runs as many commands as it can,
 * and a failure stores its message and status and ends the loop.
 */
#include "host/desktop/script_player.hpp"

#include <cmath>

#include "host/desktop/text_numbers.hpp"

namespace desktop {
namespace {

// Frame times are exact multiples of the interval up to rounding; a step due "at" a frame's
// time belongs to that frame.
constexpr double kEpsilon = 1e-9;
// A rub circles its point an eighth of a turn per move.
constexpr double kRubTurnPerMove = 2.0 * 3.14159265358979323846 / 8.0;

// Joins lambdas into one visitor for std::visit. A command type that no lambda accepts is a
// compile error, unless there is a catch-all.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// With `at` computed as 0.1 + 0.2, slightly above 0.3, a frame at 0.3 still counts.
bool due(double now, double at) {
  return now + kEpsilon >= at;
}

}  // namespace

ScriptPlayer::ScriptPlayer(CommandList commands, ScriptTarget& target, std::string scriptName)
    : commands_(std::move(commands)), target_(target), name_(std::move(scriptName)) {}

// `now` must be on one clock for all calls, as start times are kept from one call to the next.
void ScriptPlayer::advance(double now) {
  while (!failed()) {
    if (active_) {
      // What start() has just begun is tried in the same call, so a wait of 0 holds nothing up.
      if (!proceed(now)) return;
      active_.reset();
      continue;
    }
    if (next_ == commands_.size()) return;
    // Kept as a member because the list makes a fresh object on each access and proceed() needs
    // the body in later calls.
    current_ = commands_[next_++];
    if (listener_) {
      // Asked before the command has any effect; an answer that is not empty stops the script in
      // its place.
      if (std::string problem = listener_(current_); !problem.empty()) {
        fail(current_, problem, 1);
        return;
      }
    }
    // Time counts from this frame, not from when the last command was due. With frames 0.04 apart,
    // a wait of 0.05 ends at 0.08, and a second one, due at 0.13, ends at 0.16.
    start(current_, now);
  }
}

void ScriptPlayer::fail(const Command& command, const std::string& what, int status) {
  error_ = name_ + ":" + std::to_string(command.line) + ": " + what;
  failureStatus_ = status;
  active_.reset();
}

// An empty result means fail() has already been called, so callers simply do nothing more. A
// node's position is taken once, here, and not followed afterwards.
std::optional<eng::Vec2> ScriptPlayer::resolve(const Command& command, const ScriptPoint& point) {
  if (!point.isNode()) return point.at;
  if (auto found = target_.locate(point.path)) return found;
  fail(command, "no node " + quoteText(point.pathText()) + " in the running scene", 2);
  return std::nullopt;
}

void ScriptPlayer::touch(eng::TouchPhase phase, eng::Vec2 point) {
  // Remembered for up and cancel, which name no point and act where the finger last was.
  finger_ = point;
  target_.touch(phase, point);
}

void ScriptPlayer::start(const Command& c, double now) {
  using eng::TouchPhase;
  std::visit(Overloaded{
                 [&](const cmd::Wait&) {
                   active_ = Active{now, 0, {}, {}};
                 },
                 [&](const cmd::Down& d) {
                   if (auto p = resolve(c, d.at)) touch(TouchPhase::Began, *p);
                 },
                 [&](const cmd::Move& m) {
                   if (auto p = resolve(c, m.to)) touch(TouchPhase::Moved, *p);
                 },
                 [&](const cmd::Up&) { touch(TouchPhase::Ended, finger_); },
                 [&](const cmd::Cancel&) { touch(TouchPhase::Cancelled, finger_); },
                 [&](const cmd::Tap& t) {
                   if (auto p = resolve(c, t.at)) {
                     // Both phases go out in the same call, with no time between them.
                     touch(TouchPhase::Began, *p);
                     touch(TouchPhase::Ended, *p);
                   }
                 },
                 [&](const cmd::Drag& d) {
                   const auto from = resolve(c, d.from);
                   // Both ends are found before the finger goes down, so a missing node leaves no
                   // touch half done. If the first is missing the second is not looked up, and the
                   // first error stands.
                   const auto to = from ? resolve(c, d.to) : std::nullopt;
                   if (!to) return;
                   touch(TouchPhase::Began, *from);
                   active_ = Active{now, 0, *from, *to};
                 },
                 [&](const cmd::Rub& r) {
                   if (auto around = resolve(c, r.around))
                     active_ = Active{now, 0, *around, *around};
                 },
                 [&](const cmd::Key& k) { target_.key(k.key); },
                 [&](const cmd::Host& h) { target_.hostMessage(h.json); },
                 [&](const cmd::Shot& s) {
                   if (std::string problem = target_.shot(s.file); !problem.empty())
                     fail(c, "shot " + s.file + ": " + problem, 1);
                 },
                 [&](const cmd::Background&) { target_.background(); },
                 [&](const cmd::Dump& d) {
                   if (std::string problem = target_.dump(d.file); !problem.empty())
                     fail(c, "dump " + d.file + ": " + problem, 1);
                 },
                 [&](const cmd::Foreground&) { target_.foreground(); },
             },
             c.body);
}

// True once the command is finished. `stepsDone` lasts between calls, so each step is sent once,
// and a late frame sends all the steps it has missed.
bool ScriptPlayer::proceed(double now) {
  Active& a = *active_;
  return std::visit(Overloaded{
                        [&](const cmd::Wait& w) { return due(now, a.start + w.seconds); },
                        [&](const cmd::Drag& d) {
                          for (; a.stepsDone < d.steps; ++a.stepsDone) {
                            const int step = a.stepsDone + 1;
                            // With 10 steps over 0.3 s a step is due every 0.03 s: a frame 0.1 s
                            // after the start has sent steps 1 to 3, and step 4 waits for 0.12.
                            if (!due(now, a.start + d.seconds * step / d.steps)) return false;
                            const float f = static_cast<float>(step) / static_cast<float>(d.steps);
                            touch(eng::TouchPhase::Moved, a.from + (a.to - a.from) * f);
                          }
                          if (!due(now, a.start + d.seconds)) return false;
                          // The last step has already moved the finger to the end, where f is 1;
                          // it is lifted there.
                          touch(eng::TouchPhase::Ended, a.to);
                          return true;
                        },
                        [&](const cmd::Rub& r) {
                          for (; a.stepsDone < r.count; ++a.stepsDone) {
                            const int step = a.stepsDone + 1;
                            if (!due(now, a.start + r.seconds * step / r.count)) return false;
                            // Step 1 of radius 10 is at about (7.07, 7.07) from the centre and
                            // step 8 is back at (10, 0), so the default 20 moves make two and a
                            // half turns.
                            const double angle = kRubTurnPerMove * step;
                            const eng::Vec2 offset{static_cast<float>(r.radius * std::cos(angle)),
                                                   static_cast<float>(r.radius * std::sin(angle))};
                            touch(eng::TouchPhase::Moved, a.from + offset);
                          }
                          // No Ended is sent: the finger stays down for the commands that follow.
                          return due(now, a.start + r.seconds);
                        },
                        [](const auto&) { return true; },
                    },
                    current_.body);
}

}  // namespace desktop
