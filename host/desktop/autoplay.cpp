/*
 * Loads a folder of script segments, counts their input commands as steps and gets one picture for
 * each step. The segments are all checked before any of them plays, and countSteps() turns them
 * into the list that AutoplaySteps counts against. AutoplaySteps works one step behind the player:
 * begin() opens step 1, and before() closes the open step with its picture and then opens the
 * next. The last step has no successor, so end() closes it; finishAutoplay() calls that itself and
 * then lays the pictures out on the contact sheet.
 */
#include "host/desktop/autoplay.hpp"

#include <algorithm>
#include <cstdio>
#include <type_traits>
#include <variant>

#include "engine/base/log.hpp"
#include "host/desktop/contact_sheet.hpp"

namespace fs = std::filesystem;

namespace desktop {
namespace {

constexpr const char* kSegmentEnding = ".script";

// Why a segment cannot hand over to the next one: where it leaves the finger and the game.
std::string endProblem(const ScriptFile& segment) {
  // Each flag holds the latest state, so only the end of the segment counts: down, up passes,
  // while down, up, down fails.
  bool fingerDown = false, background = false;
  for (const Command& c : segment.commands) {
    std::visit(
        [&](const auto& body) {
          using T = std::decay_t<decltype(body)>;
          // A rub is treated like a down and needs an up or cancel after it; commands not named
          // here leave both flags alone.
          if constexpr (std::is_same_v<T, cmd::Down> || std::is_same_v<T, cmd::Rub>)
            fingerDown = true;
          else if constexpr (std::is_same_v<T, cmd::Up> || std::is_same_v<T, cmd::Cancel>)
            fingerDown = false;
          else if constexpr (std::is_same_v<T, cmd::Background>)
            background = true;
          else if constexpr (std::is_same_v<T, cmd::Foreground>)
            background = false;
        },
        c.body);
  }
  // back() needs at least one command, which loadAutoplay() makes sure of. The last command's line
  // is named because the missing command belongs after it.
  const std::string where =
      segment.file.string() + ":" + std::to_string(segment.commands.back().line) + ": ";
  if (fingerDown)
    return where +
           "the segment ends with the finger down (up or cancel before its end: the next "
           "segment starts with the finger up)";
  if (background)
    return where +
           "the segment ends in the background (foreground before its end: the next "
           "segment starts in the foreground)";
  return {};
}

}  // namespace

fs::path defaultAutoplayFolder(const fs::path& programFolder) {
  return programFolder / "autoplay";
}

// Each failure comes back as a set error with no segments, even if some had been read before it,
// so a caller needs to test only the error.
AutoplayLoad loadAutoplay(const fs::path& folder) {
  AutoplayLoad out;
  if (folder.empty()) {
    out.error = "bellhop: no autoplay folder given (--autoplay-dir)";
    return out;
  }
  std::error_code ec;
  // This follows links, so a link to a folder is accepted.
  const fs::file_status status = fs::status(folder, ec);
  if (!fs::exists(status)) {
    out.error = "bellhop: no autoplay folder " + folder.string() +
                " (the build puts one next to the program; --autoplay-dir names another)";
    return out;
  }
  if (!fs::is_directory(status)) {
    out.error = "bellhop: the autoplay folder " + folder.string() + " is not a folder";
    return out;
  }
  std::vector<fs::path> files;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& file = it->path();
    if (file.extension() == kSegmentEnding && it->is_regular_file()) files.push_back(file);
  }
  // Tested before the list is: a read that fails partway may have given some files or none.
  if (ec) {
    out.error = "bellhop: cannot read the autoplay folder " + folder.string() + ": " + ec.message();
    return out;
  }
  if (files.empty()) {
    out.error = "bellhop: the autoplay folder " + folder.string() +
                " has no segments (files ending in .script)";
    return out;
  }
  // A directory is listed in no set order. Names compare as text, so 10-end.script would play
  // before 2-start.script; leading zeros keep them in order.
  std::sort(files.begin(), files.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
  for (const fs::path& file : files) {
    auto segment = loadScriptFile(file, out.error);
    if (!segment) break;
    // A segment without commands leaves nothing undone and has no last line to name; it is kept
    // and adds no steps.
    if (!segment->commands.empty()) out.error = endProblem(*segment);
    if (!out.error.empty()) break;
    out.segments.push_back(std::move(*segment));
  }
  if (!out.error.empty()) out.segments.clear();
  return out;
}

// countSteps() and AutoplaySteps::before() must agree on this test, or the totals and segment
// names would drift from the steps being played.
bool isStep(const Command& c) {
  return std::holds_alternative<cmd::Tap>(c.body) || std::holds_alternative<cmd::Drag>(c.body) ||
         std::holds_alternative<cmd::Down>(c.body) || std::holds_alternative<cmd::Move>(c.body) ||
         std::holds_alternative<cmd::Up>(c.body) || std::holds_alternative<cmd::Cancel>(c.body) ||
         std::holds_alternative<cmd::Rub>(c.body) || std::holds_alternative<cmd::Key>(c.body);
}

std::string stepWhat(const Command& c) {
  return c.comment.empty() ? c.text : c.comment;
}

StepCount countSteps(const std::vector<ScriptFile>& segments) {
  // Segments with 2 and 3 input commands give 1 + 2 + 3 = 6 entries, the first three carrying the
  // first segment's name. Without segments there is still the start, under an empty name.
  StepCount count;
  // The start, seen before the first segment's first input command.
  count.segments.push_back(segments.empty() ? "" : segments.front().file.stem().string());
  for (const ScriptFile& s : segments)
    for (const Command& c : s.commands)
      if (isStep(c)) count.segments.push_back(s.file.stem().string());
  return count;
}

AutoplaySteps::AutoplaySteps(StepCount steps, ScriptTarget& shots, Progress progress)
    : count_(std::move(steps)), shots_(shots), progress_(std::move(progress)) {}

// Steps count from 1 and the list from 0, hence the shift by one.
std::string AutoplaySteps::segmentOf(int step) const {
  if (step < 1 || step > static_cast<int>(count_.segments.size())) return {};
  return count_.segments[static_cast<std::size_t>(step - 1)];
}

std::string AutoplaySteps::pictureName(int step) {
  char name[32];
  // The zeros keep the names in step order up to 999: step 7 is step-007.png. Longer numbers
  // simply widen the name and still fit the buffer.
  std::snprintf(name, sizeof name, "step-%03d.png", step);
  return name;
}

// Only opens step 1; its picture waits until the first input command is about to run.
void AutoplaySteps::begin() {
  step_ = 1;
  pending_ = true;
  progress_("step 1 of " + std::to_string(count_.total()) + ": the start");
}

std::string AutoplaySteps::takePicture() {
  if (!pending_) return {};
  // Cleared before the attempt, so a picture that fails is not tried again when end() runs.
  pending_ = false;
  const std::string name = pictureName(step_);
  if (std::string problem = shots_.shot(name); !problem.empty())
    return "shot " + name + ": " + problem;
  pictures_.push_back(name);
  return {};
}

std::string AutoplaySteps::before(const Command& command) {
  if (!isStep(command)) return {};
  // The picture comes first, while step_ still names the step before; if it fails, the count does
  // not move.
  if (std::string problem = takePicture(); !problem.empty()) return problem;
  ++step_;
  pending_ = true;
  progress_("step " + std::to_string(step_) + " of " + std::to_string(count_.total()) + ": " +
            stepWhat(command));
  return {};
}

std::string AutoplaySteps::end() {
  return takePicture();
}

int finishAutoplay(AutoplaySteps& steps, const std::filesystem::path& shots, int status,
                   const AutoplaySteps::Progress& progress) {
  // end() may add the last picture, so it has to run before pictures() is read.
  if (std::string problem = steps.end(); !problem.empty()) {
    eng::log("bellhop: %s", problem.c_str());
    return status ? status : 1;
  }
  // Pictures are taken step by step from the first: the i-th is step i + 1's.
  std::vector<SheetPicture> pictures;
  for (const std::string& name : steps.pictures()) {
    const int step = static_cast<int>(pictures.size()) + 1;
    const std::string segment = steps.segmentOf(step);
    // The segment serves twice: in the label, such as "2 02-room", and as the group that makes
    // planSheet() start a new row.
    pictures.push_back(
        {shots / name, segment.empty() ? std::to_string(step) : std::to_string(step) + " " + segment,
         segment});
  }
  const std::filesystem::path sheet = shots / "contact-sheet.png";
  if (std::string problem = writeContactSheet(pictures, sheet); !problem.empty()) {
    eng::log("bellhop: contact sheet: %s", problem.c_str());
    return status ? status : 1;
  }
  progress("contact sheet: " + sheet.string() + " (" + std::to_string(pictures.size()) + " of " +
           std::to_string(steps.total()) + " steps)");
  return status;
}

}  // namespace desktop
