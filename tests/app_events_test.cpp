// Tests of the event pump and the key-state table: events pushed into SDL's queue under the
// dummy video driver, one WINDOWEVENTS call standing for one frame.
#include "app/events.h"
#include "app/shell.h"
#include "tests/child.h"
#include "tests/harness.h"

#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct PUSHED {
    uint8_t type;
    int sym; // key code for key events; not necessarily inside the table
};

void PUSH(const PUSHED& pushed) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = pushed.type;
    if (pushed.type == SDL_KEYDOWN || pushed.type == SDL_KEYUP) {
        event.key.state = pushed.type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        // Codes beyond the SDLKey enumeration cannot be converted to it; copy the bytes.
        static_assert(sizeof event.key.keysym.sym == sizeof pushed.sym);
        std::memcpy(&event.key.keysym.sym, &pushed.sym, sizeof pushed.sym);
    }
    ASSERT_EQ(SDL_PushEvent(&event), 0);
}

void PUSH_ALL(const std::vector<PUSHED>& events) {
    for (const PUSHED& pushed : events) PUSH(pushed);
}

PUSHED DOWN(int sym) {
    return {SDL_KEYDOWN, sym};
}
PUSHED UP(int sym) {
    return {SDL_KEYUP, sym};
}
const PUSHED QUIT = {SDL_QUIT, 0};

bool TABLE_IS_CLEAR() {
    return std::all_of(std::begin(KEYPRESS), std::end(KEYPRESS), [](uint8_t c) { return c == 0; });
}

class KeyTable : public ::testing::Test {
  protected:
    void SetUp() override {
        TEST_START(TEST_SOURCEDIR());
        // Whatever SDL queued at start-up; every test leaves all keys released.
        WINDOWEVENTS();
        ASSERT_TRUE(TABLE_IS_CLEAR());
        ASSERT_TRUE(SYS_CYCLE);
    }
};

TEST_F(KeyTable, PressAndReleaseInOnePollEndsAtZero) {
    PUSH_ALL({DOWN(SDLK_UP), UP(SDLK_UP)});
    WINDOWEVENTS();
    EXPECT_EQ(KEYPRESS[SDLK_UP], 0);
}

TEST_F(KeyTable, HeldKeyCountsFramesAndARepeatedKeyDownDoesNotRestart) {
    PUSH(DOWN(SDLK_UP));
    std::vector<int> readings;
    for (int frame = 0; frame < 3; ++frame) {
        WINDOWEVENTS();
        readings.push_back(KEYPRESS[SDLK_UP]);
    }
    EXPECT_EQ(readings, (std::vector<int>{2, 3, 4}));

    PUSH(DOWN(SDLK_UP));
    WINDOWEVENTS();
    EXPECT_EQ(KEYPRESS[SDLK_UP], 5);

    PUSH(UP(SDLK_UP));
    WINDOWEVENTS();
    EXPECT_EQ(KEYPRESS[SDLK_UP], 0);
    EXPECT_TRUE(TABLE_IS_CLEAR());
}

TEST_F(KeyTable, CounterStopsAt255UntilTheKeyIsReleased) {
    PUSH(DOWN(SDLK_LEFT));
    for (int frame = 1; frame <= 300; ++frame) {
        WINDOWEVENTS();
        ASSERT_EQ(KEYPRESS[SDLK_LEFT], std::min(frame + 1, 255)) << "after frame " << frame;
    }
    PUSH(UP(SDLK_LEFT));
    WINDOWEVENTS();
    EXPECT_EQ(KEYPRESS[SDLK_LEFT], 0);
}

TEST_F(KeyTable, CodesOutsideTheTableAndOtherEventsChangeNothing) {
    PUSH_ALL({DOWN(SDLK_LAST), DOWN(SDLK_LAST + 700), DOWN(-1), UP(SDLK_LAST), UP(SDLK_LAST + 700),
              UP(-1)});
    PUSH_ALL({{SDL_MOUSEMOTION, 0},
              {SDL_MOUSEBUTTONDOWN, 0},
              {SDL_ACTIVEEVENT, 0},
              {SDL_VIDEORESIZE, 0},
              {SDL_USEREVENT, 0}});
    // The highest code in the table is an ordinary key.
    PUSH(DOWN(SDLK_LAST - 1));
    WINDOWEVENTS();
    EXPECT_EQ(KEYPRESS[SDLK_LAST - 1], 2);
    EXPECT_TRUE(SYS_CYCLE);
    PUSH(UP(SDLK_LAST - 1));
    WINDOWEVENTS();
    EXPECT_TRUE(TABLE_IS_CLEAR());
}

// Any count above 0 is a held key; each arrow is its own move, whatever else is held.
TEST(KeyMoves, EachArrowHeldIsItsMove) {
    struct {
        int key;
        uint8_t count;
        CAM_MOVES moves; // left, right, forward, back
    } const CASES[] = {
        {SDLK_LEFT, 1, {true, false, false, false}}, {SDLK_RIGHT, 7, {false, true, false, false}},
        {SDLK_UP, 255, {false, false, true, false}}, {SDLK_DOWN, 2, {false, false, false, true}},
        {SDLK_a, 2, {false, false, false, false}},   {SDLK_UP, 0, {false, false, false, false}},
    };
    for (const auto& c : CASES) {
        std::memset(KEYPRESS, 0, sizeof KEYPRESS);
        KEYPRESS[c.key] = c.count;
        const CAM_MOVES got = KEY_MOVES();
        EXPECT_EQ(got.left, c.moves.left) << c.key;
        EXPECT_EQ(got.right, c.moves.right) << c.key;
        EXPECT_EQ(got.forward, c.moves.forward) << c.key;
        EXPECT_EQ(got.back, c.moves.back) << c.key;
    }
    // All four at once.
    for (int key : {SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN}) KEYPRESS[key] = 3;
    const CAM_MOVES all = KEY_MOVES();
    EXPECT_TRUE(all.left && all.right && all.forward && all.back);
    std::memset(KEYPRESS, 0, sizeof KEYPRESS);
}

// The run flag never comes back on, so each case polls in a child, which reports the flag
// and the Escape counter after its console output.
struct RUNFLAG_CASE {
    const char* name;
    std::vector<PUSHED> events;
    std::string console;
    bool cycle;
    int escape;
};

TEST_F(KeyTable, EscapeAndQuitRequestsEndTheRun) {
    const std::string QUITLINE = "User-requested quit\n";
    const RUNFLAG_CASE CASES[] = {
        {"Escape", {DOWN(SDLK_ESCAPE)}, "", false, 2},
        {"Escape pressed and released", {DOWN(SDLK_ESCAPE), UP(SDLK_ESCAPE)}, "", false, 0},
        {"quit", {QUIT}, QUITLINE, false, 0},
        {"two quits", {QUIT, QUIT}, QUITLINE + QUITLINE, false, 0},
        {"Escape and quit", {DOWN(SDLK_ESCAPE), QUIT}, QUITLINE, false, 2},
        {"another key", {DOWN(SDLK_a)}, "", true, 0},
    };
    for (const RUNFLAG_CASE& c : CASES) {
        CHILD_RESULT result = CHILD_RUN([&c] {
            PUSH_ALL(c.events);
            WINDOWEVENTS();
            char report[64];
            int n = std::snprintf(report, sizeof report, "cycle=%d escape=%d", SYS_CYCLE ? 1 : 0,
                                  KEYPRESS[SDLK_ESCAPE]);
            return write(1, report, static_cast<size_t>(n)) == n ? 0 : 1;
        });
        std::string expected =
            c.console + "cycle=" + (c.cycle ? "1" : "0") + " escape=" + std::to_string(c.escape);
        EXPECT_EQ(CHILD_DESCRIBE(result.status), "exit 0") << c.name;
        EXPECT_EQ(result.out, expected) << c.name;
    }
}

} // namespace
