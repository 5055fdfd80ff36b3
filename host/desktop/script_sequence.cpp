/*
 * Builds one player per script over a shared target and works them in order. When a player
 * finishes, the next gets the same clock reading within the same call.
 */
#include "host/desktop/script_sequence.hpp"

namespace desktop {

ScriptSequence::ScriptSequence(std::vector<ScriptFile> scripts, ScriptTarget& target) {
  for (ScriptFile& s : scripts)
    players_.push_back(
        std::make_unique<ScriptPlayer>(std::move(s.commands), target, s.file.string()));
}

void ScriptSequence::setListener(const ScriptPlayer::CommandListener& listener) {
  for (auto& player : players_) player->setListener(listener);
}

void ScriptSequence::advance(double now) {
  while (current_ < players_.size()) {
    ScriptPlayer& player = *players_[current_];
    player.advance(now);
    // Returning before the index moves keeps a failed player current, which is where error() and
    // failureStatus() look.
    if (player.failed() || !player.finished()) return;
    ++current_;
  }
}

std::string ScriptSequence::error() const {
  return failed() ? players_[current_]->error() : std::string();
}

int ScriptSequence::failureStatus() const {
  return failed() ? players_[current_]->failureStatus() : 0;
}

}  // namespace desktop
