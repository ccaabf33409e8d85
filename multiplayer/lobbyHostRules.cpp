#include "multiplayer/lobbyHostRules.h"

#include "multiplayer/botRoster.h"
#include "multiplayer/lobbyProtocol.h"
#include "settings/iniParse.h"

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
  if (!s.isHost || s.ownId == -1) lines.clear();
  return lines;
}

int storedMapIndex(int mapCycleCurrent) {
  return mapCycleCurrent >= 1 && mapCycleCurrent <= kMapCount ? mapCycleCurrent - 1 : 0;
}

bool everyoneReady(const LobbyState& s) {
  int ready = 0;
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

LoadingEnd endLoading(LobbyState& s, EngineLook look) {
  LoadingEnd end;
  if (!look.running) {
    s.sessionState = SessionState::aborted;
    end.lines.push_back(buildLine(cmd::svLoadingAbort));
    end.showLobbyAgain = true;
  }
  if (look.started) {
    s.sessionState = SessionState::running;
    end.lines.push_back(buildLine(cmd::conenctToRunningGame));
  }
  s.leavingQuietly = true;
  return end;
}

std::vector<SettingWrite> serverSettings(const LobbyState& s) {
  std::vector<SettingWrite> out;
  auto put = [&](const char* section, std::string key, std::string text) {
    out.push_back({section, std::move(key), std::move(text)});
  };
  put("server", "players_max", std::to_string(countOpenSlots(s)));
  put("server", "limit_time", s.timeLimit);
  put("server", "limit_score", s.scoreLimit);
  int n = 0;
  int k = 0;
  for (const SlotRow& row : s.rows) {
    if (row.closed || !row.occupied) continue;
    ++n;
    put("server", "playerReserved_name_" + std::to_string(n), row.playerName);
    if (!row.isBot) continue;
    ++k;
    // The engine knows a bot by its roster number and finds its name by the reserved name's number.
    put("single", "bot_index_" + std::to_string(k), std::to_string(row.botIndex + 1));
    put("single", "bot_id_" + std::to_string(k), std::to_string(n));
  }
  put("server", "playerReserved_count", std::to_string(countPlayers(s)));
  put("single", "bot_count", std::to_string(k));
  put("server", "map_cycleCurrent", std::to_string(s.mapIndex + 1));
  put("server", "map_cycleCount", "1");
  return out;
}

void writeServerSettings(const LobbyState& s) {
  const IniSession ini;
  if (!ini.opened()) return;
  for (const SettingWrite& w : serverSettings(s)) iniWriteString(w.section, w.key, w.text);
}

SlotMenuChoice slotMenuChoice(int choice, int lastChoice, bool editable, const SlotRow& shown) {
  SlotMenuChoice c;
  if (choice == lastChoice) return c;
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
      return {SlotMenuAct::kick, true, Vacate::open, player};
    case slotMenu::closeItem:
      // A bot goes unasked: nobody is told.
      return {SlotMenuAct::close, player, Vacate::close, player};
    case slotMenu::noActionItem:
      c.act = SlotMenuAct::keepPrevious;
      return c;
    default: break;
  }
  const int rosterIndex = choice - slotMenu::firstBotItem;
  if (!validRosterIndex(rosterIndex)) return c;
  if (!occupied) return {SlotMenuAct::placeBot, false, Vacate::none, false, rosterIndex};
  return {SlotMenuAct::replaceByBot, true, Vacate::open, player, rosterIndex};
}

bool vacateSlot(LobbyState& s, int index, const SlotRow& shown, Vacate how) {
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
