/*
 * Turns what the host does into changes of the lobby state and gives back the lines, settings or
 * menu verdict for the caller to carry out; only writeServerSettings reaches outside, to the
 * settings file. A start passes everyoneReady and mayBeginLoading, then beginLoading, and ends in
 * endLoading, with sessionState carrying its progress between them. A menu choice takes two steps:
 * slotMenuChoice judges the row as shown without touching the state, and vacateSlot later applies
 * its Vacate value to the live row.
 */
#include "multiplayer/lobbyHostRules.h"

#include "multiplayer/botRoster.h"
#include "multiplayer/lobbyProtocol.h"
#include "settings/iniParse.h"
#include "settings/settingKeys.h"

namespace lobby {

std::vector<std::string> followSettings(LobbyState& s, const ShownSettings& shown) {
  std::vector<std::string> lines;
  if (shown.mapIndex >= 0 && shown.mapIndex != s.mapIndex) {
    s.mapIndex = shown.mapIndex;
    lines.push_back(buildLine(cmd::mapChanged, std::to_string(shown.mapIndex)));
  }
  if (shown.botLevelIndex >= 0 && shown.botLevelIndex != s.botLevelIndex) {
    s.botLevelIndex = shown.botLevelIndex;
    lines.push_back(buildLine(cmd::mapBotLevelChanged, std::to_string(shown.botLevelIndex)));
  }
  if (shown.timeLimit != s.timeLimit) {
    s.timeLimit = shown.timeLimit;
    lines.push_back(buildLine(cmd::mapLimitTime, shown.timeLimit));
  }
  if (shown.scoreLimit != s.scoreLimit) {
    s.scoreLimit = shown.scoreLimit;
    lines.push_back(buildLine(cmd::mapLimitScore, shown.scoreLimit));
  }
  // Cleared here rather than returning at the top, so the comparisons above have already updated
  // the state and a value set during set-up is not announced later as a change.
  if (!s.isHost || s.ownId == -1) lines.clear();
  return lines;
}

int storedMapIndex(int mapCycleCurrent) {
  // The stored number counts from 1 and the choice from 0: 1 gives 0, kMapCount gives kMapCount -
  // 1, while 0 and kMapCount + 1 fall back to 0. serverSettings adds the 1 again.
  return mapCycleCurrent >= 1 && mapCycleCurrent <= kMapCount ? mapCycleCurrent - 1 : 0;
}

bool everyoneReady(const LobbyState& s) {
  int ready = 0;
  // A ready mark left on a closed or empty row adds nothing.
  for (const SlotRow& row : s.rows) ready += !row.closed && row.occupied && row.ready;
  return ready == countPlayers(s);
}

bool mayBeginLoading(const LobbyState& s) {
  return s.isHost && s.sessionState == SessionState::open;
}

std::string beginLoading(LobbyState& s) {
  s.sessionState = SessionState::loading;
  return buildLine(cmd::svLoading);
}

// Call it only once loadingDecided(look) holds: with started false and running true neither branch
// runs, yet leavingQuietly is still set.
LoadingEnd endLoading(LobbyState& s, EngineLook look) {
  LoadingEnd end;
  if (!look.running) {
    s.sessionState = SessionState::aborted;
    end.lines.push_back(buildLine(cmd::svLoadingAbort));
    end.showLobbyAgain = true;
  }
  // Not an else: when started is true and running false, both lines go out, sessionState ends as
  // running and showLobbyAgain stays true.
  if (look.started) {
    s.sessionState = SessionState::running;
    end.lines.push_back(buildLine(cmd::conenctToRunningGame));
  }
  s.leavingQuietly = true;
  return end;
}

namespace {

// The lobby's settings writes, each named by its declaration and stored as text the way the
// declared type would store it.
struct SettingWrites {
  std::vector<SettingWrite> out;
  void put(const settings::Key<int>& key, int value) {
    out.push_back({std::string(key.section), std::string(key.name), std::to_string(value)});
  }
  void put(const settings::Key<settings::Text>& key, std::string text) {
    out.push_back({std::string(key.section), std::string(key.name), std::move(text)});
  }
  void put(const settings::NumberedKey& key, int number, std::string text) {
    out.push_back({std::string(key.section), settings::nameOf(key, number), std::move(text)});
  }
  void put(const settings::NumberedKey& key, int number, int value) { put(key, number, std::to_string(value)); }
};

}  // namespace

std::vector<SettingWrite> serverSettings(const LobbyState& s) {
  namespace server = settings::keys::server;
  namespace single = settings::keys::single;
  SettingWrites w;
  w.put(server::playersMax, countOpenSlots(s));
  w.put(server::limitTime, s.timeLimit);
  w.put(server::limitScore, s.scoreLimit);
  int n = 0;
  int k = 0;
  // n numbers the occupants without gaps and k the bots alone. With a player in row 0, row 1 empty
  // and a bot of botIndex 4 in row 2, the bot gets name number 2, and its k = 1 entries hold
  // botIndex 5 and botId 2.
  for (const SlotRow& row : s.rows) {
    if (row.closed || !row.occupied) continue;
    ++n;
    w.put(server::playerReservedName, n, row.playerName);
    if (!row.isBot) continue;
    ++k;
    // The engine knows a bot by its roster number and finds its name by the reserved name's number.
    w.put(single::botIndex, k, row.botIndex + 1);
    w.put(single::botId, k, n);
  }
  w.put(server::playerReservedCount, countPlayers(s));
  w.put(single::botCount, k);
  w.put(server::mapCycleCurrent, s.mapIndex + 1);
  w.put(server::mapCycleCount, 1);
  // A member of a local is not moved on return by itself; without the move the list would be
  // copied.
  return std::move(w.out);
}

void writeServerSettings(const LobbyState& s) {
  // Named, so that it lives through the whole loop; a temporary would end before the first write.
  const IniSession ini;
  if (!ini.opened()) return;
  for (const SettingWrite& w : serverSettings(s)) iniWriteString(w.section, w.key, w.text);
}

SlotMenuChoice slotMenuChoice(int choice, int lastChoice, bool editable, const SlotRow& shown) {
  SlotMenuChoice c;
  if (choice == lastChoice) return c;
  // The fallback from here on: a row that is not editable, a kick on an empty slot and a refused
  // roster number all return it.
  c.act = SlotMenuAct::revert;
  if (!editable) return c;
  const bool occupied = shown.occupied;
  const bool player = occupied && !shown.isBot;
  switch (choice) {
    case slotMenu::openItem:
      // Item 0 of an occupied slot is the occupant's name: already what the menu shows.
      c.act = occupied ? SlotMenuAct::nothing : SlotMenuAct::open;
      c.vacate = occupied ? Vacate::none : Vacate::open;
      return c;
    case slotMenu::kickItem:
      if (!occupied) return c;
      // A bot's removal is asked about too, but only a player sets kickOccupant.
      return {SlotMenuAct::kick, true, Vacate::open, player};
    case slotMenu::closeItem:
      // A bot goes unasked: nobody is told.
      return {SlotMenuAct::close, player, Vacate::close, player};
    case slotMenu::noActionItem:
      c.act = SlotMenuAct::keepPrevious;
      return c;
    default: break;
  }
  // Choice 4 is roster index 0, choice 6 is index 2.
  const int rosterIndex = choice - slotMenu::firstBotItem;
  if (!validRosterIndex(rosterIndex)) return c;
  if (!occupied) return {SlotMenuAct::placeBot, false, Vacate::none, false, rosterIndex};
  return {SlotMenuAct::replaceByBot, true, Vacate::open, player, rosterIndex};
}

bool vacateSlot(LobbyState& s, int index, const SlotRow& shown, Vacate how) {
  // Tested before the index, so Vacate::none succeeds for any index. A false result further down
  // has changed nothing.
  if (how == Vacate::none) return true;
  if (!validSlot(index)) return false;
  SlotRow& r = s.rows[static_cast<size_t>(index)];
  if (!sameOccupant(r, shown)) return false;
  if (how == Vacate::close) {
    closeSlot(r);
  } else {
    openSlot(r);
  }
  return true;
}

}  // namespace lobby
