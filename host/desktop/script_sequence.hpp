// Plays scripts one after the other on one clock, as if they were one: the next starts at the
// moment the one before has finished. A plain run plays one (--script); the autoplay plays its
// segments. Each script's messages name its own file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/desktop/script_file.hpp"
#include "host/desktop/script_player.hpp"

namespace desktop {

class ScriptSequence {
 public:
  ScriptSequence(std::vector<ScriptFile> scripts, ScriptTarget& target);

  // Given to every script's player.
  void setListener(const ScriptPlayer::CommandListener& listener);

  // As ScriptPlayer::advance, across the scripts.
  void advance(double now);
  bool finished() const { return current_ == players_.size(); }
  bool failed() const { return !finished() && players_[current_]->failed(); }
  // What stopped the running script ("" while nothing has).
  std::string error() const;
  int failureStatus() const;

 private:
  std::vector<std::unique_ptr<ScriptPlayer>> players_;
  std::size_t current_ = 0;
};

}  // namespace desktop
