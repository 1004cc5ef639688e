/*
 * Pushes hand-made SDL events onto the queue and checks the messages that platform::pollEvent
 * turns them into: their kind, their fields and the order they come out in. Each test queues its
 * input first and then drains the queue into a list, because a polled message is gone and can be
 * inspected only from that copy. Repaint and quit requests made through platform calls come out of
 * the same polling loop as the SDL events. The SDL queue is shared by the whole process, so the
 * fixture empties it around each test.
 */
#include "platform/Events.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace {

using platform::Event;
using platform::EventKind;

class EventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // Anything still waiting here would be counted by the test and upset its exact size checks.
    drain();
  }
  void TearDown() override {
    // Drained while the event subsystem is still up, so that an unread paint or quit request does
    // not reach the next test.
    drain();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }

  // Every message taken off the queue, except those the shell leaves to the default handling.
  static std::vector<Event> drain() {
    std::vector<Event> events;
    Event e;
    // A false return means nothing is left to deliver and ends the loop; an Other message is
    // skipped without ending it.
    while (platform::pollEvent(&e))
      if (e.kind != EventKind::Other) events.push_back(e);
    return events;
  }

  static void pushKey(Uint32 type, SDL_Keycode key) {
    SDL_Event e = {};
    e.type = type;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
  }

  static void pushWindow(Uint8 what, int data1 = 0, int data2 = 0) {
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.data1 = data1;
    e.window.data2 = data2;
    SDL_PushEvent(&e);
  }
};

TEST_F(EventsTest, WindowSystemEventsBecomeTheShellsMessages) {
  // A height of 0 has to come through as it is, not clamped or dropped.
  pushWindow(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 0);
  pushWindow(SDL_WINDOWEVENT_MINIMIZED);
  pushWindow(SDL_WINDOWEVENT_RESTORED);
  pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
  pushKey(SDL_KEYDOWN, SDLK_a);
  pushKey(SDL_KEYUP, SDLK_ESCAPE);
  pushWindow(SDL_WINDOWEVENT_CLOSE);

  const std::vector<Event> events = drain();
  ASSERT_EQ(events.size(), 7u);
  EXPECT_EQ(events[0].kind, EventKind::Size);
  EXPECT_EQ(events[0].width, 800);
  EXPECT_EQ(events[0].height, 0);
  EXPECT_EQ(events[1].kind, EventKind::Activate);
  EXPECT_TRUE(events[1].minimized);
  EXPECT_EQ(events[2].kind, EventKind::Activate);
  EXPECT_FALSE(events[2].minimized);
  EXPECT_EQ(events[3].kind, EventKind::KeyDown);
  EXPECT_TRUE(events[3].escape);
  EXPECT_EQ(events[4].kind, EventKind::KeyDown);
  EXPECT_FALSE(events[4].escape);
  EXPECT_EQ(events[5].kind, EventKind::KeyUp);
  EXPECT_EQ(events[6].kind, EventKind::Close);
}

TEST_F(EventsTest, PaintComesOnceAfterEverythingElseAndQuitBeforeIt) {
  platform::invalidateWindow();
  pushWindow(SDL_WINDOWEVENT_EXPOSED);  // an uncovered window asks for the same single repaint
  platform::invalidateWindow();
  // Posted before the key press below, yet expected after it: quit waits until the ordinary events
  // have been delivered.
  platform::postQuit(5);
  pushKey(SDL_KEYDOWN, SDLK_a);

  const std::vector<Event> events = drain();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, EventKind::KeyDown);
  EXPECT_EQ(events[1].kind, EventKind::Quit);
  EXPECT_EQ(events[1].code, 5);
  EXPECT_EQ(events[2].kind, EventKind::Paint);
  // Delivering the paint clears the request, so the three requests above leave no second one
  // behind.
  EXPECT_TRUE(drain().empty());

  pushWindow(SDL_WINDOWEVENT_EXPOSED);
  const std::vector<Event> exposed = drain();
  ASSERT_EQ(exposed.size(), 1u);
  EXPECT_EQ(exposed[0].kind, EventKind::Paint);
}

TEST_F(EventsTest, KeyDownNamesThePreviewsKeys) {
  using platform::Key;
  const struct {
    SDL_Keycode code;
    Key key;
  } cases[] = {{SDLK_ESCAPE, Key::Escape}, {SDLK_SPACE, Key::Space},     {SDLK_TAB, Key::Tab},
               {SDLK_LEFT, Key::Left},     {SDLK_RIGHT, Key::Right},     {SDLK_PAGEUP, Key::PageUp},
               {SDLK_PAGEDOWN, Key::PageDown}, {SDLK_HOME, Key::Home},   {SDLK_a, Key::Other}};
  for (const auto& c : cases) pushKey(SDL_KEYDOWN, c.code);
  const std::vector<Event> events = drain();
  // Has to hold before the loop, which pairs event i with cases[i].
  ASSERT_EQ(events.size(), std::size(cases));
  for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i].key, cases[i].key) << "key " << cases[i].code;
}

}  // namespace
