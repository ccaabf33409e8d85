#pragma once
#include <string>
#include <variant>

#include "multiplayer/lobbyHandlers.h"

// A UI effect as a short text, so that what a window was told to do reads like a transcript.
namespace lobby {

struct EffectText {
  std::string operator()(const ui::InsertSlot& e) const {
    return "insert " + std::to_string(e.record.slotIndex) + " " + e.record.name + " @" + e.record.address;
  }
  std::string operator()(const ui::AddChatLine& e) const { return "chat " + e.line; }
  std::string operator()(const ui::ShowSlotOpen& e) const { return "open " + std::to_string(e.slot); }
  std::string operator()(const ui::ShowSlotClosed& e) const { return "closed " + std::to_string(e.slot); }
  std::string operator()(const ui::RefreshRow& e) const { return "refresh " + std::to_string(e.slot); }
  std::string operator()(const ui::SetReady& e) const { return "ready " + std::to_string(e.slot); }
  std::string operator()(const ui::SelectMap& e) const { return "map " + std::to_string(e.index); }
  std::string operator()(const ui::SelectBotLevel& e) const { return "botLevel " + std::to_string(e.index); }
  std::string operator()(const ui::SetTimeLimit& e) const { return "time " + e.text; }
  std::string operator()(const ui::SetScoreLimit& e) const { return "score " + e.text; }
  std::string operator()(const ui::CloseLobby&) const { return "close"; }
  std::string operator()(const ui::ShowWaiting&) const { return "waiting"; }
  std::string operator()(const ui::AbortWaiting&) const { return "abort"; }
  std::string operator()(const ui::StartClientGame&) const { return "start"; }
  std::string operator()(const ui::ShowMessage& e) const { return "message " + std::to_string(e.message); }
};

inline std::string effectText(const UiEffect& e) {
  return std::visit(EffectText{}, e);
}

}  // namespace lobby
