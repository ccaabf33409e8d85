/*
 * Cuts a received record down to its text and sorts that text into a notice.
 */
#include "notifications.h"

#include <algorithm>

std::string notificationText(std::string_view bytes) {
  const std::string_view kept = bytes.substr(0, std::min<size_t>(bytes.size(), 99));
  // Without a zero byte find returns npos, and substr then keeps everything.
  return std::string(kept.substr(0, kept.find('\0')));
}

EngineNotice classifyNotification(std::string_view text) {
  if (text == "menuAcknexClose") return EngineNotice::close;
  if (text == "menuAcknexRestart") return EngineNotice::restart;
  if (text == "menuAcknexStarted") return EngineNotice::started;
  return EngineNotice::other;
}
