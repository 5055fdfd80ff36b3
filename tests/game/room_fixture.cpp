/*
 * Holds the steps that clean the room as a table and opens that job for each test from the
 * selection's first button. The base fixture gets the table through chain(). Order matters: most
 * steps end by waiting for the slot or tool that the next one takes up.
 */
#include "room_fixture.hpp"

namespace testing_support {
namespace {

using Room = GamePlaySceneCleaning;
using Tool = Room::Tool;

bool slot(Room& r, int n) {
  return r.isSlotReady(n);
}

// Rub counts depend on how far a target must fade at 2 a move: dust and paint finish on the 104th
// move, starting from 49, the mirror and the stain on the 119th, starting from 19. The last step
// gives only its drag and leaves the other members at their defaults, since no step follows it.
const ChainStep<Room> kRoomChain[] = {
    {"open the bin",
     [](Room& r) { return slot(r, 1); },
     5.0,
     "grid/btn1",
     nullptr,
     {},
     0,
     false,
     [](Room& r) { return r.isItemReady(0); },
     3.0},
    {"throw the litter", nullptr, 0, nullptr, nullptr, {}, 0, true},
    {"bring the spray",
     [](Room& r) { return slot(r, 2); },
     5.0,
     "grid/btn2",
     nullptr,
     {},
     0,
     false,
     [](Room& r) { return r.isReady(Tool::Spray); },
     3.0},
    {"spray the spot",
     nullptr,
     0,
     "spray",
     "dust4",
     {},
     0,
     false,
     [](Room& r) { return r.isReady(Tool::Cloth); },
     10.0},
    {"wipe the dust",
     nullptr,
     0,
     "grid/btn3",
     nullptr,
     {"dust1", "dust2", "dust3", "dust4", "dust5"},
     104,
     false,
     [](Room& r) { return r.isReady(Tool::MirrorCloth); },
     3.0},
    {"polish the mirror",
     nullptr,
     0,
     "grid/btn4",
     nullptr,
     {"mirror1"},
     119,
     false,
     [](Room& r) { return slot(r, 5); },
     3.0},
    {"bring the machine",
     nullptr,
     0,
     "grid/btn5",
     nullptr,
     {},
     0,
     false,
     [](Room& r) { return r.isReady(Tool::Machine); },
     3.0},
    {"scrub the stain",
     nullptr,
     0,
     "cleanMachine",
     nullptr,
     {"rub"},
     119,
     false,
     [](Room& r) { return r.isReady(Tool::Brush); },
     6.0},
    {"scrub the paint",
     nullptr,
     0,
     "brush",
     nullptr,
     {"paint1", "paint2"},
     104,
     false,
     [](Room& r) { return r.isReady(Tool::Picture); },
     3.0},
    {"hang the picture", nullptr, 0, "pic", "shadow"},
};

}  // namespace

void RoomTest::SetUp() {
  CleaningJobTest::SetUp();
  // Opened after the base is set up; if this fails fatally, the test body does not run.
  openJob<GamePlaySceneCleaning>("btn1");
}

std::span<const ChainStep<GamePlaySceneCleaning>> RoomTest::chain() const {
  return kRoomChain;
}

}  // namespace testing_support
