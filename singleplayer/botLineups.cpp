#include "botLineups.h"

#include <algorithm>
#include <array>

namespace {

const std::array<std::array<BotLineup, 3>, 5> lineups = {{
    {{{{1, 2, 4}, 3}, {{5, 2, 4}, 3}, {{8, 7, 5, 6}, 4}}},
    {{{{3, 2}, 2}, {{4, 2, 1}, 3}, {{8, 7, 6}, 3}}},
    {{{{2, 3, 4, 5}, 4}, {{2, 3, 4, 7, 5}, 5}, {{8, 6, 4, 3, 5, 7}, 6}}},
    {{{{8, 6, 4, 2, 1}, 4}, {{8, 7, 4, 2, 5}, 4}, {{8, 3, 4, 2, 5}, 5}}},
    {{{{4, 5, 6, 7, 8}, 4}, {{3, 5, 6, 7, 8}, 4}, {{4, 5, 7, 8, 3, 6}, 6}}},
}};

}  // namespace

const BotLineup& botLineup(int map, int difficulty) {
  const size_t m = static_cast<size_t>(std::clamp(map, 1, 5) - 1);
  const size_t d = static_cast<size_t>(std::clamp(difficulty, 1, 3) - 1);
  return lineups[m][d];
}
