// The remaining-time text of the progress windows, as a table of remaining seconds and of
// fractions done after a given time.

#include <gtest/gtest.h>

#include "movies/RemainingTime.h"

TEST(RemainingTime, TextForTheRemainingSeconds) {
    struct Case {
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {135, "About 2 m"},        {3600, "About 60 m"}, {3601, "About 1 hr 0 m"},
        {7180, "About 1 hr 60 m"}, // the minutes are rounded after the hours are cut
        {59.9, "< 1 m"},           {30, "< 1 m"},        {29.6, "About 30 s"},
        {0.4, "About 0 s"},        {60, "About 1 m"},    {90, "About 2 m"}, // halves round up
        {5400, "About 1 hr 30 m"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RemainingTime::TextForSeconds(c.seconds), c.text) << c.seconds << " s";
    }
}

TEST(RemainingTime, ScalesTheElapsedTimeByWhatIsLeftOverWhatIsDone) {
    struct Case {
        double fraction;
        long long ticks;
        const char* text;
    };
    const Case cases[] = {
        {0.25, 45 * 60, "About 2 m"}, // 45 s for a quarter: 135 s to go
        {0.5, 20 * 60, "About 20 s"},
        {1.0, 600 * 60, "About 0 s"},
        {0.001, 60, "About 17 m"}, // 1 s for a thousandth: 999 s
        {0.1, 2 * 60 * 60 * 60, "About 18 hr 0 m"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RemainingTime::Text(c.fraction, c.ticks), c.text) << c.fraction << " after " << c.ticks;
    }
}
