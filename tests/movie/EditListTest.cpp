// Edit-list semantics: what each segment operation does to the list, as a table.
#include "movie/EditList.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace tillowen::movie {

// Tests EditList by building a list with append, applying one operation and comparing the
// resulting edits against a table. Further tests cover extract past the end, per-frame retiming
// through repeated scale calls, and a long random series checked against copies. PrintTo lets
// gtest print Edit values in failure messages, showing an empty edit by its duration alone. gtest
// finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of Edit.
void PrintTo(const Edit& e, std::ostream* os) {
    if (e.empty()) {
        *os << "empty(" << e.duration << ")";
    } else {
        *os << "(" << e.duration << " shows " << e.mediaTime << "+" << e.mediaDuration << " of "
            << e.mediaIndex << ")";
    }
}

namespace {

// Fills the Edit fields in declaration order, so E(40, 10, 40, 1) shows 40 units of media 1
// starting at 10 over 40 units of movie time. Media defaults to 0.
Edit E(TimeValue duration, TimeValue mediaTime, TimeValue mediaDuration, int media = 0) {
    return Edit{duration, mediaTime, mediaDuration, media};
}
// The expected tables use this form for empty time: media index -1 with zero media time and
// duration.
Edit Gap(TimeValue duration) {
    return Edit{duration, 0, 0, -1};
}

// The name becomes the test name. Operation runs on the list built from before, and the result
// must equal after exactly.
struct Case {
    const char* name;
    std::vector<Edit> before;
    std::function<void(EditList&)> operation;
    std::vector<Edit> after;
};

// A case's starting state is whatever append makes of its before list, taken in order.
EditList build(const std::vector<Edit>& edits) {
    EditList list;
    for (const Edit& e : edits) {
        list.append(e);
    }
    return list;
}

// Worked numbers: in DeleteInsideOneEdit, removing 30 units at 20 keeps 0..20 and media 50..100.
// In ScaleAcrossEditsRoundsBoundariesOnce, the halves 2.5 and 2.5 become 3 and 2, so the stretch
// still totals 5. In RescaleKeepsTheTotalExact, three 1-unit edits become 333, 334 and 333, which
// sum to exactly 1000.
const Case kCases[] = {
    {"DeleteInsideOneEdit",
     {E(100, 0, 100)},
     [](EditList& l) { l.remove(20, 30); },
     {E(20, 0, 20), E(50, 50, 50)}},
    {"DeleteAcrossEdits",
     {E(50, 0, 50, 0), E(50, 0, 50, 1)},
     [](EditList& l) { l.remove(40, 20); },
     {E(40, 0, 40, 0), E(40, 10, 40, 1)}},
    {"DeletePastTheEndClamps", {E(100, 0, 100)}, [](EditList& l) { l.remove(80, 50); }, {E(80, 0, 80)}},
    {"DeleteTheStartKeepsTheRest",
     {Gap(10), E(100, 0, 100)},
     [](EditList& l) { l.remove(0, 30); },
     {E(80, 20, 80)}},
    {"InsertInTheMiddleSplits",
     {E(100, 0, 100, 0)},
     [](EditList& l) { l.insert(30, {E(10, 500, 10, 1)}); },
     {E(30, 0, 30, 0), E(10, 500, 10, 1), E(70, 30, 70, 0)}},
    {"InsertPastTheEndLeavesAGap",
     {E(10, 0, 10, 0)},
     [](EditList& l) { l.insert(20, {E(5, 0, 5, 1)}); },
     {E(10, 0, 10, 0), Gap(10), E(5, 0, 5, 1)}},
    {"InsertOfTheMissingPieceMergesBack",
     {E(30, 0, 30, 0)},
     [](EditList& l) { l.insert(30, {E(70, 30, 70, 0)}); },
     {E(100, 0, 100, 0)}},
    {"InsertEmptyTime",
     {E(100, 0, 100)},
     [](EditList& l) { l.insertEmpty(50, 25); },
     {E(50, 0, 50), Gap(25), E(50, 50, 50)}},
    {"ScaleWholeEditToDouble", {E(100, 0, 100)}, [](EditList& l) { l.scale(0, 100, 200); }, {E(200, 0, 100)}},
    {"ScalePartOfAnEdit",
     {E(100, 0, 100)},
     [](EditList& l) { l.scale(20, 30, 60); },
     {E(20, 0, 20), E(60, 20, 30), E(50, 50, 50)}},
    {"ScaleAcrossEditsRoundsBoundariesOnce",
     {E(10, 0, 10, 0), E(10, 0, 10, 1)},
     [](EditList& l) { l.scale(5, 10, 5); },
     {E(5, 0, 5, 0), E(3, 5, 5, 0), E(2, 0, 5, 1), E(5, 5, 5, 1)}},
    {"ScaleToZeroDropsTheStretch",
     {E(100, 0, 100)},
     [](EditList& l) { l.scale(40, 20, 0); },
     {E(40, 0, 40), E(40, 60, 40)}},
    {"ScalePastTheEndScalesWhatThereIs",
     {E(100, 0, 100)},
     [](EditList& l) { l.scale(50, 100, 50); },
     {E(50, 0, 50), E(25, 50, 50)}},
    {"ScaleWithZeroOldDurationChangesNothing",
     {E(100, 0, 100)},
     [](EditList& l) { EXPECT_FALSE(l.scale(0, 0, 10)); },
     {E(100, 0, 100)}},
    {"OffsetIsSetNotAdded",
     {Gap(10), E(10, 0, 10)},
     [](EditList& l) { l.setLeadingEmpty(25); },
     {Gap(25), E(10, 0, 10)}},
    {"OffsetZeroRemovesTheGap",
     {Gap(10), E(10, 0, 10)},
     [](EditList& l) { l.setLeadingEmpty(0); },
     {E(10, 0, 10)}},
    {"RescaleKeepsTheTotalExact",
     {E(1, 0, 1), E(1, 1, 1, 1), E(1, 2, 1)},
     [](EditList& l) { l.rescale(3, 1000); },
     {E(333, 0, 1), E(334, 1, 1, 1), E(333, 2, 1)}},
};

class EditListCases : public ::testing::TestWithParam<Case> {};

TEST_P(EditListCases, GivesTheExpectedList) {
    const Case& c = GetParam();
    EditList list = build(c.before);
    c.operation(list);
    // Checks both the edits and that duration() equals the sum of their durations after every
    // operation.
    EXPECT_EQ(list.edits(), c.after);
    TimeValue total = 0;
    for (const Edit& e : list.edits()) {
        total += e.duration;
    }
    EXPECT_EQ(list.duration(), total);
}

// Case names become test names, so each must be unique and made only of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(MovieEdits, EditListCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MovieEditList, ExtractPastTheEndComesBackAsEmptyTime) {
    const EditList list = build({E(10, 0, 10)});
    // From a 10-unit list, extracting 10 units at 5 gives the 5 real units plus 5 of gap. Starting
    // at 20 gives only gap.
    EXPECT_EQ(list.extract(5, 10), (std::vector<Edit>{E(5, 5, 5), Gap(5)}));
    EXPECT_EQ(list.extract(20, 5), (std::vector<Edit>{Gap(5)}));
}

// The recorder's retiming: one scale per appended frame, frame i from the capture time of frame
// i - 1 to its own, leaves one edit per frame lasting exactly its capture interval.
TEST(MovieEditList, PerFrameRetimingGivesEachFrameItsCaptureTime) {
    // Each frame starts as 20 units on the 600 scale, one frame at 30 fps.
    const TimeValue d = 20; // 600 / 30 fps
    const std::vector<TimeValue> ticks = {0, 2, 5, 6, 9, 15, 16, 30};
    EditList list;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        list.append(E(d, static_cast<TimeValue>(i) * d, d));
    }
    TimeValue prev = 0;
    for (TimeValue t : ticks) {
        // Converts ticks at 60 a second to the 600 scale by multiplying by 10, so tick 5 becomes
        // 50.
        const TimeValue e = t * 600 / 60;
        // Earlier frames are already retimed, so frame i now starts at prev. Its 20 units become e
        // - prev. Tick 0 gives scale(0, 20, 0), which drops frame 0.
        EXPECT_TRUE(list.scale(prev, d, e - prev));
        prev = e;
    }
    // The last tick is 30, so the total is 300.
    EXPECT_EQ(list.duration(), ticks.back() * 10);
    // Frame 0 got no time at all (captured in the starting tick) and is gone; the others remain.
    ASSERT_EQ(list.edits().size(), ticks.size() - 1);
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        const Edit& e = list.edits()[i - 1];
        // mediaTime i * d shows that frame i survives at index i - 1.
        EXPECT_EQ(e.mediaTime, static_cast<TimeValue>(i) * d);
        EXPECT_EQ(e.duration, (ticks[i] - ticks[i - 1]) * 10) << "frame " << i;
    }
}

// Long series of operations give the same lists as the same operations on freshly built lists
// (the list keeps a position hint between operations; it must never change a result).
TEST(MovieEditList, OperationSeriesMatchFreshLists) {
    // A fixed seed makes every run repeat the same series. The shift drops the low bits, whose
    // cycles are short.
    std::uint32_t seed = 12345;
    auto random = [&](int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<TimeValue>((seed >> 8) % static_cast<std::uint32_t>(n));
    };
    EditList list;
    for (int i = 0; i < 50; ++i) {
        list.append(E(20, i * 20, 20 + (i % 3), i % 2));
    }
    for (int step = 0; step < 3000; ++step) {
        EditList fresh = list; // the same edits, searched from the start
        // The start can reach up to 20 units past the end, so operations past the end are
        // exercised too.
        const TimeValue a = random(static_cast<int>(list.duration()) + 20);
        const TimeValue b = random(60) + 1;
        auto apply = [&](EditList& l) {
            switch (step % 5) {
            case 0:
            case 1:
                // Two of every five steps scale. For b = 30 and step 12, the new length is 20 + 5
                // = 25.
                l.scale(a, b, b * 2 / 3 + (step % 7));
                break;
            case 2:
                l.remove(a, b);
                break;
            case 3:
                l.insert(a, {E(b, 7, b, 1)});
                break;
            default:
                l.insertEmpty(a, b);
                break;
            }
        };
        const std::uint32_t saved = seed;
        apply(list);
        seed = saved;
        apply(fresh);
        ASSERT_EQ(list.edits(), fresh.edits()) << "step " << step;
        ASSERT_EQ(list.duration(), fresh.duration());
        // Appending 500 units whenever the list falls below 200 keeps removals from emptying it.
        if (list.duration() < 200) {
            list.append(E(500, 0, 500, 0));
        }
    }
}

} // namespace
} // namespace tillowen::movie
