#pragma once
#include <vector>

// The bots a single-player game is played against, by map and difficulty: the values written to
// [single] bot_index_1, bot_index_2, ... (1-based indexes into the bot roster) and to bot_count. Some
// line-ups list one bot more than they count; the extra one is written all the same, and the game
// goes by the count.
struct BotLineup {
  std::vector<int> botIndexes;
  int count;
};

// map 1..5, difficulty 1..3 (easy, medium, hard).
const BotLineup& botLineup(int map, int difficulty);
