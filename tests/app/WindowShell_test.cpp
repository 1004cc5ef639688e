#include "app/WindowShell.h"

#include <gtest/gtest.h>

#include "app/ZPlayer.h"
#include "platform/Events.h"

namespace {

using platform::Event;
using platform::EventKind;

// Counts the frames the paint handler asks for; after `escapeAfter` of them it presses Escape.
class CountingPlayer : public ZPlayer {
 public:
  void draw() override {
    ++draws;
    if (draws == escapeAfter) gShell.escape = true;
  }
  int draws = 0;
  int escapeAfter = 0;
};

class WindowShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gShell = ShellState();
    Event drained;
    while (platform::pollEvent(&drained)) {
    }
    gPlayer = &player;
  }
  void TearDown() override {
    gPlayer = nullptr;
    gShell = ShellState();
  }

  static Event event(EventKind kind) {
    Event e;
    e.kind = kind;
    return e;
  }

  CountingPlayer player;
};

TEST_F(WindowShellTest, ActivationFollowsTheMinimizedState) {
  Event activate = event(EventKind::Activate);
  activate.minimized = true;
  windowProcedure(activate);
  EXPECT_FALSE(gShell.running);
  activate.minimized = false;
  windowProcedure(activate);
  EXPECT_TRUE(gShell.running);
}

TEST_F(WindowShellTest, OnlyEscapeSetsTheEscapeFlagAndNothingClearsIt) {
  Event key = event(EventKind::KeyDown);
  windowProcedure(key);
  EXPECT_FALSE(gShell.escape);
  key.escape = true;
  windowProcedure(key);
  EXPECT_TRUE(gShell.escape);
  windowProcedure(event(EventKind::KeyUp));
  windowProcedure(event(EventKind::KeyDown));
  EXPECT_TRUE(gShell.escape);
}

TEST_F(WindowShellTest, CloseEndsTheLoopWithCodeZeroAfterTheQueueIsDrained) {
  platform::invalidateWindow();
  windowProcedure(event(EventKind::Close));
  EXPECT_EQ(runMessageLoop(), 0);
  // The quit message came first, but the waiting paint was still handled.
  EXPECT_EQ(player.draws, 1);
}

TEST_F(WindowShellTest, EveryPassRequestsOneRepaintUntilEscape) {
  player.escapeAfter = 5;
  EXPECT_EQ(runMessageLoop(), 0);
  EXPECT_EQ(player.draws, 5);
}

TEST_F(WindowShellTest, AfterTheMusicHasStoppedOnlySystemRepaintsDraw) {
  player.stopped = true;
  player.escapeAfter = 1;
  platform::invalidateWindow();  // as an uncovered window would
  runMessageLoop();
  EXPECT_EQ(player.draws, 1);
}

TEST_F(WindowShellTest, EscapeWaitsWhileMinimized) {
  // Minimized: no repaints are requested and Escape is not acted on; the posted quit ends
  // the loop instead.
  gShell.running = false;
  gShell.escape = true;
  platform::postQuit(3);
  EXPECT_EQ(runMessageLoop(), 3);
  EXPECT_EQ(player.draws, 0);
}

}  // namespace
