// Which keys after a prompt series are dropped: each row is what comes after
// the series' box closes (at 0 ms), with the verdict for each key event.
#include "KeySettling.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <vector>

namespace {

using Kind = KeySettling::KeyEvent;
constexpr Kind Press = Kind::Press;
constexpr Kind Repeat = Kind::Repeat;
constexpr Kind Release = Kind::Release;
constexpr bool Dropped = true;
constexpr bool Passes = false;
constexpr int Click = -1; // a mouse button pressed (or a box opened), in place of a key

struct Step {
    int atMs;
    Kind kind;
    bool dropped;
    int mouse = 0;
};

struct SettlingCase {
    const char* name;
    std::vector<Step> steps;
};

void PrintTo(const SettlingCase& c, std::ostream* out) { *out << c.name; }

const SettlingCase SettlingCases[] = {
    // The burst's last Enter answered the last question at -150 ms.
    {"OneEnterTooMany", {{150, Press, Dropped}, {230, Release, Dropped}, {1000, Press, Passes}}},
    {"TwoEntersTooMany",
     {{150, Press, Dropped}, {230, Release, Dropped}, {300, Press, Dropped}, {380, Release, Dropped},
      {900, Press, Passes}, {980, Release, Passes}}},
    // Each dropped key starts the settling time again, however long the burst.
    {"ASlowBurstKeepsSettling",
     {{400, Press, Dropped}, {800, Press, Dropped}, {1200, Press, Dropped}, {1600, Release, Dropped},
      {2051, Press, Passes}}},
    {"AKeyAfterThePausePasses", {{450, Press, Passes}, {460, Release, Passes}, {470, Press, Passes}}},
    {"TheFirstKeyJustInsideIsDropped", {{449, Press, Dropped}, {898, Press, Dropped}, {1348, Press, Passes}}},
    // Enter held from the last answer on: its first repeat comes long after
    // the settling time (the keyboard's repeat delay), and is still the burst.
    {"AHeldKeyRepeatsLate",
     {{660, Repeat, Dropped}, {700, Repeat, Dropped}, {2000, Repeat, Dropped}, {2040, Release, Dropped},
      {2060, Press, Passes}, {2100, Repeat, Passes}, {2140, Release, Passes}}},
    // A key pressed within the burst and let go after the pause.
    {"AReleaseAfterThePauseIsDropped", {{100, Press, Dropped}, {900, Release, Dropped}, {950, Press, Passes}}},
    {"AClickEndsTheSettling",
     {{100, Press, Dropped}, {120, Press, Passes, Click}, {130, Press, Passes}, {140, Release, Passes},
      {150, Repeat, Passes}}},
};

class KeySettlingCase : public testing::TestWithParam<SettlingCase> {};

TEST_P(KeySettlingCase, DropsTheBurstOnly)
{
    const KeySettling::Clock::time_point closed{std::chrono::hours(1)};
    KeySettling settling;
    settling.Begin(closed);
    for (const Step& step : GetParam().steps) {
        const auto at = closed + std::chrono::milliseconds(step.atMs);
        if (step.mouse == Click) {
            settling.End();
            continue;
        }
        EXPECT_EQ(settling.WouldDrop(step.kind, at), step.dropped) << "at " << step.atMs << " ms, looked at";
        EXPECT_EQ(settling.Drops(step.kind, at), step.dropped) << "at " << step.atMs << " ms";
    }
    EXPECT_FALSE(settling.Active()) << "a key passed, and the settling is not over";
}

INSTANTIATE_TEST_SUITE_P(Table, KeySettlingCase, testing::ValuesIn(SettlingCases),
                         [](const auto& info) { return info.param.name; });

// A look at a key (Qt's shortcut check, a peeked message) does not count as a
// key typed: the key it looked at ends the settling when it comes.
TEST(KeySettling, ALookDoesNotStartTheTimeAgain)
{
    const KeySettling::Clock::time_point closed{std::chrono::hours(1)};
    KeySettling settling;
    settling.Begin(closed);
    EXPECT_TRUE(settling.WouldDrop(Press, closed + std::chrono::milliseconds(400)));
    EXPECT_FALSE(settling.Drops(Press, closed + std::chrono::milliseconds(500)));
}

TEST(KeySettling, NothingIsDroppedBeforeASeriesEnds)
{
    KeySettling settling;
    EXPECT_FALSE(settling.Active());
    EXPECT_FALSE(settling.Drops(Repeat, KeySettling::Clock::now()));
    EXPECT_FALSE(settling.Drops(Press, KeySettling::Clock::now()));
}

} // namespace
