#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/longestWaiter.h"

using platform::longestWaiter;
using platform::Waiter;

namespace {

struct Case {
  std::string name;
  std::vector<Waiter> waiters;
  std::int64_t minWaitedMs;
  std::optional<std::size_t> chosen;
};

// Both servers rely on these: a sender that spoke is never cut off, a newcomer that has just connected
// is not pushed out before it could have written, and of the silent ones the longest-silent goes.
const Case cases[] = {
    {"NoConnectionsNoneGivesWay", {}, 0, std::nullopt},
    {"EverySenderSpokeNoneGivesWay", {{900, true}, {10, true}}, 0, std::nullopt},
    {"TheLongestWaitingGoesWhereverItStands", {{10, false}, {30, false}, {20, false}}, 0, 1},
    {"OneThatSpokeKeepsItsPlaceHoweverLongItWaited", {{500, true}, {20, false}}, 0, 1},
    {"OneBelowTheMinimumStays", {{49, false}}, 50, std::nullopt},
    {"TheMinimumItselfIsEnough", {{50, false}}, 50, 0},
    {"AnOldOneGoesAndTheNewcomerStays", {{10, false}, {60, false}}, 50, 1},
    {"OfEqualWaitsTheFirstGoes", {{30, false}, {30, false}}, 0, 0},
    {"ZeroWaitCountsWithoutAMinimum", {{0, true}, {0, false}}, 0, 1},
};

class LongestWaiter : public testing::TestWithParam<Case> {};

TEST_P(LongestWaiter, Chooses) {
  const Case& c = GetParam();
  EXPECT_EQ(longestWaiter(c.waiters, c.minWaitedMs), c.chosen);
}

INSTANTIATE_TEST_SUITE_P(Cases, LongestWaiter, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
