/*
 * Limits log entries per code with a sliding window of write times; logPeerFailure shares one
 * mutex-guarded budget among all threads and adds the count of left-out entries to the next text
 * written.
 */
#include "multiplayer/lobbyLogBudget.h"

#include <chrono>
#include <mutex>
#include <utility>

#include "settings/errorMessages.h"

namespace lobby {

std::optional<int> LogBudget::take(std::string_view code, std::int64_t nowMs) {
  auto it = codes_.find(code);
  if (it == codes_.end()) it = codes_.emplace(std::string(code), Code{}).first;
  Code& c = it->second;
  while (!c.written.empty() && c.written.front() <= nowMs - windowMs_) c.written.pop_front();
  // With the defaults, after entries at 0, 1, 2, 3 and 4 ms one at 9999 is left out; at 10000 the
  // first has expired, so that entry is written and returns 1.
  if (static_cast<int>(c.written.size()) >= entries_) {
    ++c.leftOut;
    return std::nullopt;
  }
  c.written.push_back(nowMs);
  return std::exchange(c.leftOut, 0);
}

void logPeerFailure(std::string_view code, std::string_view errorText) {
  static std::mutex mutex;
  static LogBudget budget;
  std::optional<int> leftOut;
  {
    // The time is read under the lock, so the budget sees the entries in the order of their times.
    std::lock_guard<std::mutex> lock(mutex);
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    leftOut = budget.take(code, std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
  }
  // The lock is already released here, so a slow log write does not hold up other threads asking
  // the budget.
  if (!leftOut) return;
  std::string text(errorText);
  if (*leftOut > 0) text += " (and " + std::to_string(*leftOut) + " more like it left out)";
  settings::errorLog(code, text);
}

}  // namespace lobby
