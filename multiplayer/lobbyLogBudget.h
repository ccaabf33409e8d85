#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// Logging what peers cause.
namespace lobby {

// A send to a peer, or an answer to one, fails as often as the peer likes: one that floods us with
// lines it wants answered and never listens would have an entry written per line, and each entry
// rewrites the log. So each code gets at most kPeerLogEntries entries within kPeerLogWindowMs; the
// ones left out are counted in the next entry of that code that is written.
inline constexpr int kPeerLogEntries = 5;
inline constexpr int kPeerLogWindowMs = 10000;

class LogBudget {
 public:
  explicit LogBudget(int entries = kPeerLogEntries, int windowMs = kPeerLogWindowMs)
      : entries_(entries), windowMs_(windowMs) {}
  // Whether an entry of `code` may be written at `nowMs`, and if so how many of its entries were left
  // out since the last one written.
  std::optional<int> take(std::string_view code, std::int64_t nowMs);

 private:
  struct Code {
    std::deque<std::int64_t> written;  // within the window, oldest first
    int leftOut = 0;
  };
  int entries_;
  int windowMs_;
  std::map<std::string, Code, std::less<>> codes_;  // one per code, and there are a dozen codes
};

// Logs the coded text and the error text within one budget for the whole program.
void logPeerFailure(std::string_view code, std::string_view errorText);

}  // namespace lobby
