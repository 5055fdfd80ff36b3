/*
 * Holds the reception desk's steps as a table and plays them for the tests in groups. SetUp opens
 * the job, chain() hands the table to the base fixture, and the helpers play steps by name, so a
 * name here must match the one a helper asks for. Steps build on each other: each ends by waiting
 * for what the next one needs. The keys and files are not in the table; putAway() drags them once
 * both pens are done.
 */
#include "reception_fixture.hpp"

namespace testing_support {
namespace {

using Desk = GamePlaySceneReceptionCleaning;
using Tool = Desk::Tool;

// A null condition with 0 seconds means no wait before the step, as the previous one already ended
// on it. The rub counts follow from a fade of 2 a move: 103 moves leave 255 - 206 = 49 and the
// 104th finishes a spot, while the paint goes on to 19 and finishes on the 119th.
const ChainStep<Desk> kDeskChain[] = {
    {"open the bin",
     [](Desk& d) { return d.isSlotReady(1); },
     5.0,
     "grid/btn1",
     nullptr,
     {},
     0,
     false,
     [](Desk& d) { return d.isItemReady(0); },
     3.0},
    {"throw the litter", nullptr, 0, nullptr, nullptr, {}, 0, true},
    {"bring the spray",
     [](Desk& d) { return d.isSlotReady(2); },
     3.0,
     "grid/btn2",
     nullptr,
     {},
     0,
     false,
     [](Desk& d) { return d.isReady(Tool::Spray); },
     2.0},
    {"spray the spot",
     nullptr,
     0,
     "spray",
     "dust3",
     {},
     0,
     false,
     [](Desk& d) { return d.isReady(Tool::Cloth); },
     9.0},
    {"wipe the dust",
     nullptr,
     0,
     "grid/btn3",
     nullptr,
     {"dust1", "dust2", "dust3"},
     104,
     false,
     [](Desk& d) { return d.isSlotReady(4); },
     2.0},
    {"bring the machine",
     nullptr,
     0,
     "grid/btn4",
     nullptr,
     {},
     0,
     false,
     [](Desk& d) { return d.isReady(Tool::Machine); },
     2.0},
    {"scrub the marks",
     nullptr,
     0,
     "cleanMachine",
     nullptr,
     {"rub1", "rub2"},
     104,
     false,
     [](Desk& d) { return d.isSlotReady(5); },
     2.0},
    {"bring the brush",
     nullptr,
     0,
     "grid/btn5",
     nullptr,
     {},
     0,
     false,
     [](Desk& d) { return d.isReady(Tool::Brush); },
     2.0},
    {"rub out the paint",
     nullptr,
     0,
     "paintBrush",
     nullptr,
     {"paint"},
     119,
     false,
     [](Desk& d) { return d.isBoxReady(); },
     5.0},
    {"open the box",
     nullptr,
     0,
     "box",
     nullptr,
     {},
     0,
     false,
     [](Desk& d) { return d.isReady(Tool::Pen1); },
     1.0},
    {"the first pen",
     nullptr,
     0,
     "pen1",
     "file1",
     {},
     0,
     false,
     [](Desk& d) { return d.isReady(Tool::Pen2); },
     3.0},
    {"the second pen",
     nullptr,
     0,
     "pen2",
     "file1",
     {},
     0,
     false,
     [](Desk& d) { return d.isInRowReady(Desk::Keys, 0); },
     3.0},
};

}  // namespace

void ReceptionTest::SetUp() {
  CleaningJobTest::SetUp();
  // Comes last because it needs the base set up; it also empties heard, so a test starts with a
  // clean record.
  openJob<Desk>("btn2");
}

std::span<const ChainStep<GamePlaySceneReceptionCleaning>> ReceptionTest::chain() const {
  return kDeskChain;
}

void ReceptionTest::scrubMarks() {
  // A fatal failure leaves only the function it happens in, so the wrapper is needed to stop
  // before the next step. The last call needs none here; callers wrap the helper itself.
  ASSERT_NO_FATAL_FAILURE(play("bring the machine"));
  play("scrub the marks");
}

void ReceptionTest::rubOutPaint() {
  ASSERT_NO_FATAL_FAILURE(play("bring the brush"));
  play("rub out the paint");
}

void ReceptionTest::openBoxAndPens() {
  ASSERT_NO_FATAL_FAILURE(play("open the box"));
  ASSERT_NO_FATAL_FAILURE(play("the first pen"));
  play("the second pen");
}

void ReceptionTest::putAway(Desk::RowKind kind) {
  const char* thing = kind == Desk::Keys ? "key" : "file";
  const char* target = kind == Desk::Keys ? "dummyKeys" : "book1";
  for (int i = 0; i < Desk::kInRow; ++i) {
    // Things are counted from 0 but their nodes from 1, so i = 0 drags key1 or file1. The wait is
    // needed since the next one becomes ready only some time after the last drop.
    ASSERT_TRUE(until([&] { return desk()->isInRowReady(kind, i); }, 5.0)) << thing << i + 1;
    drag(thing + std::to_string(i + 1), target);
    EXPECT_EQ(part(thing + std::to_string(i + 1))->localZOrder(), 1)
        << "it stays in front where it went";
  }
}

}  // namespace testing_support
