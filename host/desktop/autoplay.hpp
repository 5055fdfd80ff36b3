// The autoplay (--autoplay): the whole game played as a demo by script segments, the `.script`
// files of one folder in file-name order, through the same player as --script. Every input
// command of the segments is a step; so is the start. Each step gets one picture, taken just
// before the next step's command runs (after the waits that follow the step, so it shows what
// the step did) or, for the last step, when the run ends: step-001.png (the start, after the
// first waits), step-002.png (what the first input command did) … See docs/desktop-host.md.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/desktop/script.hpp"
#include "host/desktop/script_file.hpp"
#include "host/desktop/script_target.hpp"

namespace desktop {

// The program's own segments: `autoplay` in the program's folder.
std::filesystem::path defaultAutoplayFolder(const std::filesystem::path& programFolder);

struct AutoplayLoad {
  std::vector<ScriptFile> segments;
  // "" when every segment was read; else the whole message to print.
  std::string error;
};

// Reads and parses every segment of `folder` before anything runs. A folder that is missing or
// holds no .script file, a segment that cannot be read or has a bad line ("FILE:LINE: what"),
// or one that ends with the finger down or in the background (the next starts afresh) is an
// error.
AutoplayLoad loadAutoplay(const std::filesystem::path& folder);

// Input commands (tap, drag, down, move, up, cancel, rub, key) are steps; wait, host, shot,
// background and foreground are not.
bool isStep(const Command& command);
// What the progress line says of a step: the comment of its line, else its text.
std::string stepWhat(const Command& command);
// The steps of the whole autoplay: the start and every input command, each with the name of
// the segment it belongs to (its file name without ".script", "02-room"); the start belongs to
// the first segment.
struct StepCount {
  std::vector<std::string> segments;  // one a step: [0] is step 1's
  int total() const { return static_cast<int>(segments.size()); }
};
StepCount countSteps(const std::vector<ScriptFile>& segments);

// Keeps count of the steps as the player reaches them: prints a progress line for each and
// takes each step's picture.
class AutoplaySteps {
 public:
  using Progress = std::function<void(const std::string& line)>;
  // `shots` takes the pictures (file names relative to the shots folder).
  AutoplaySteps(StepCount steps, ScriptTarget& shots, Progress progress);

  // The start: "step 1 of n: the start".
  void begin();
  // The script player's listener: when a step's command is about to run, takes the picture of
  // the step before and announces this one. "" or what went wrong with the picture.
  std::string before(const Command& command);
  // At the end of the run: takes the last step's picture, if still to take.
  std::string end();

  // The pictures taken so far, in step order.
  const std::vector<std::string>& pictures() const { return pictures_; }
  int total() const { return count_.total(); }
  // The segment of step 1 … total(), "" for any other.
  std::string segmentOf(int step) const;

  // step-001.png …
  static std::string pictureName(int step);

 private:
  std::string takePicture();

  StepCount count_;
  ScriptTarget& shots_;
  Progress progress_;
  int step_ = 0;          // the step running now; 0 before begin()
  bool pending_ = false;  // its picture is still to take
  std::vector<std::string> pictures_;
};

// The end of an autoplay, however the run ended: the last step's picture, then the contact
// sheet of every picture taken (each labelled with its step's number and segment, every segment
// starting a row), named in one progress line. Returns the run's status, 1 if it was 0 and this
// failed.
int finishAutoplay(AutoplaySteps& steps, const std::filesystem::path& shots, int status,
                   const AutoplaySteps::Progress& progress);

}  // namespace desktop
