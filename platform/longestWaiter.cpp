#include "platform/longestWaiter.h"

namespace platform {

std::optional<std::size_t> longestWaiter(std::span<const Waiter> waiters, std::int64_t minWaitedMs) {
  std::optional<std::size_t> chosen;
  for (std::size_t i = 0; i < waiters.size(); ++i) {
    const Waiter& w = waiters[i];
    if (w.keepsPlace || w.waitedMs < minWaitedMs) continue;
    if (!chosen || w.waitedMs > waiters[*chosen].waitedMs) chosen = i;
  }
  return chosen;
}

}  // namespace platform
