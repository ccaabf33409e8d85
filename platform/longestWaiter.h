#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// A server that holds a bounded number of connections lets a newcomer in, once every place is taken,
// by making one of them give way: the one that has kept us waiting longest for its message. A real
// sender writes at once after connecting, so that one holds its place for nothing. The copy-data
// endpoint and the lobby's command server share this choice.
namespace platform {

struct Waiter {
  // How long it has kept us waiting for its message (since it connected, or since its last bytes).
  std::int64_t waitedMs = 0;
  // It is not one to choose: it has spoken (a whole message is here or being handled), or it is giving
  // way already.
  bool keepsPlace = false;
};

// The index of the waiter to give way: the one that has waited longest of those that may give way and
// have waited at least minWaitedMs (the first of them when several have waited as long); none when
// there is no such one.
std::optional<std::size_t> longestWaiter(std::span<const Waiter> waiters, std::int64_t minWaitedMs = 0);

}  // namespace platform
