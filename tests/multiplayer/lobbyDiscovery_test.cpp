#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "multiplayer/lobbyDiscovery.h"

// Who the host answers when more ask than it may answer: streams of requests, as a flood and the
// joiners among it would send them, played through the limiter on a clock of the test's own.
using namespace lobby;

namespace {

constexpr int kPerSource = 10;
constexpr int kWindowMs = 1000;
constexpr size_t kMaxSources = 1024;
constexpr int kTotal = 50;
constexpr std::int64_t kRunMs = 5000;

// `perSecond` requests a second from `sources` addresses from `first` on, in turn, evenly spread from
// `fromMs` to the end of the run; each request arrives `copies` times at once (a joiner's request goes
// to the limited broadcast and to the subnet's, and the host hears both). A joiner asks at a moment of
// its own, not when the flood's earlier answers leave the window.
struct Stream {
  std::uint32_t first;
  std::uint32_t sources;
  int perSecond;
  std::int64_t fromMs = 0;
  int copies = 1;
};

struct Outcome {
  std::vector<int> asked;     // per stream: requests (copies counted once)
  std::vector<int> answered;  // per stream: requests of which at least one copy was answered
  int mostInAWindow = 0;      // answers within any window, all sources together
  int mostToOneSource = 0;    // answers to one source within any window
  size_t mostRemembered = 0;
};

// Answers within any window of a list of answer times, oldest first.
int mostInAnyWindow(const std::vector<std::int64_t>& times) {
  int most = 0;
  size_t from = 0;
  for (size_t i = 0; i < times.size(); ++i) {
    while (times[from] <= times[i] - kWindowMs) ++from;
    most = std::max(most, static_cast<int>(i - from + 1));
  }
  return most;
}

Outcome play(const std::vector<Stream>& streams) {
  // (time, stream, request): at one moment the streams arrive in their order, a joiner listed last
  // after the flood.
  std::vector<std::tuple<std::int64_t, size_t, int>> requests;
  Outcome out;
  out.asked.assign(streams.size(), 0);
  out.answered.assign(streams.size(), 0);
  for (size_t s = 0; s < streams.size(); ++s) {
    const Stream& st = streams[s];
    const int count = static_cast<int>(((kRunMs - st.fromMs) * st.perSecond + 999) / 1000);
    for (int k = 0; k < count; ++k) requests.emplace_back(st.fromMs + static_cast<std::int64_t>(k) * 1000 / st.perSecond, s, k);
    out.asked[s] = count;
  }
  std::sort(requests.begin(), requests.end());
  RequestLimiter limiter(kPerSource, kWindowMs, kMaxSources, kTotal);
  std::vector<std::int64_t> all;
  std::map<std::uint32_t, std::vector<std::int64_t>> bySource;
  for (const auto& [t, s, k] : requests) {
    const Stream& stream = streams[s];
    const std::uint32_t source = stream.first + static_cast<std::uint32_t>(k) % stream.sources;
    bool any = false;
    for (int c = 0; c < stream.copies; ++c) {
      if (!limiter.allow(source, t)) continue;
      any = true;
      all.push_back(t);
      bySource[source].push_back(t);
    }
    if (any) ++out.answered[s];
    out.mostRemembered = std::max(out.mostRemembered, limiter.rememberedSources());
  }
  out.mostInAWindow = mostInAnyWindow(all);
  for (const auto& [source, times] : bySource) out.mostToOneSource = std::max(out.mostToOneSource, mostInAnyWindow(times));
  return out;
}

struct FloodCase {
  const char* what;
  std::vector<Stream> streams;
  // Per stream, the requests that must be answered at least: kEvery, a number, or 0 (no promise, as
  // for forged sources).
  std::vector<int> answeredAtLeast;
};
constexpr int kEvery = -1;

void PrintTo(const FloodCase& c, std::ostream* os) { *os << c.what; }

class LimiterUnderFlood : public ::testing::TestWithParam<FloodCase> {};

// Whatever arrives, the host answers at most 50 a second in all and 10 to one address, so it is no
// reflector, and remembers a bounded number of sources; within that, the streams that ask rarely are
// answered.
TEST_P(LimiterUnderFlood, KeepsItsBoundsAndAnswersTheRareAskers) {
  const FloodCase& c = GetParam();
  const Outcome o = play(c.streams);
  EXPECT_LE(o.mostInAWindow, kTotal);
  EXPECT_LE(o.mostToOneSource, kPerSource);
  EXPECT_LE(o.mostRemembered, kMaxSources);
  for (size_t s = 0; s < c.streams.size(); ++s) {
    const int least = c.answeredAtLeast[s] == kEvery ? o.asked[s] : c.answeredAtLeast[s];
    EXPECT_GE(o.answered[s], least) << "stream " << s << " of " << o.asked[s] << " requests";
  }
}

constexpr std::uint32_t kForged = 0x0a000001;   // 10.0.0.1 on
constexpr std::uint32_t kJoiner = 0xc0a80105;   // 192.168.1.5, on another LAN
constexpr std::uint32_t kJoiner2 = 0xc0a80106;

INSTANTIATE_TEST_SUITE_P(
    Table, LimiterUnderFlood,
    ::testing::Values(
        // Sixty answers a second are wanted by six sources alone: they took the whole budget.
        FloodCase{"six forged sources at 200 a second each, a joiner once a second",
                  {{kForged, 6, 1200}, {kJoiner, 1, 1, 500}},
                  {0, kEvery}},
        // More flooders than the budget serves: each is turned away for whole windows and must not
        // count as a newcomer when it comes back. (In the flood's first second its thirty sources are
        // new to the host, as joiners are, and may take the budget.)
        FloodCase{"thirty forged sources at 200 a second each, a joiner once and one twice a second",
                  {{kForged, 30, 6000}, {kJoiner, 1, 1, 1250}, {kJoiner2, 1, 2, 1100}},
                  {0, kEvery, kEvery}},
        FloodCase{"a joiner heard twice per request, amid six flooders",
                  {{kForged, 6, 1200}, {kJoiner, 1, 1, 700, 2}},
                  {0, kEvery}},
        // Ever new forged sources look like joiners; the bounds are all that can hold here.
        FloodCase{"64,600 a second from ever new sources", {{kForged, 1u << 24, 64600}, {kJoiner, 1, 1, 500}}, {0, 0}},
        FloodCase{"a victim's address forged at 32,300 a second among as many from absent hosts",
                  {{kJoiner, 1, 32300}, {kForged, 1u << 16, 32300}},
                  {0, 0}},
        // With no one else asking, a source that asks often still has its ten a second.
        FloodCase{"one source alone at 200 a second", {{kJoiner, 1, 200}}, {50}},
        FloodCase{"fifty joiners, once a second each", {{kJoiner, 50, 50}}, {kEvery}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
