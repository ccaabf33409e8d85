#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "multiplayer/lobbyProtocol.h"
#include "settings/playerProfile.h"

// The joiner's side of a LAN session without windows: the discovery broadcast and the collection of
// the replies, the rows of the session list, and the polls for a player id after the host accepted.
//
// The request goes to the limited broadcast and to the broadcast address of every other IPv4
// interface that is up: on a machine with several networks, or one whose default route leads
// elsewhere, the limited broadcast leaves by one interface only, and the hosts on the other networks
// would never hear of us. A host that hears it twice answers twice; the list keeps one row per host.
namespace lobby {

inline constexpr size_t kReplyBufferBytes = 576;  // a longer reply is cut
inline constexpr int kReceiveTimeoutMs = 25;
// The attempt counter starts at 1, a silent attempt adds 1, a reply sets it back to 1, and the
// collection ends when it reaches this: after 14 silent attempts in a row.
inline constexpr int kCollectEndCount = 15;
// However the replies keep coming, a collection ends after this. Every reply starts the count of
// silent attempts again, so a flood of replies once kept the list collecting for minutes; hosts on a
// LAN answer within milliseconds, and a slow wireless one within a second.
inline constexpr int kCollectMaxMs = 3000;
// The most rows a collection lists; it ends when it has them. A /24, the usual LAN, has 254
// addresses, so at most 127 of its machines can host a session that another of them joins; more rows
// than that come from no real LAN but from a flood of replies, and each row costs a ping.
inline constexpr size_t kMaxSessionRows = 128;
inline constexpr std::string_view kLimitedBroadcast = "255.255.255.255";

// "255.255.255.255", then the broadcast address of each other IPv4 interface that is up and can
// broadcast, loopback left out, each once.
std::vector<std::string> broadcastDestinations();

// A datagram as the discovery socket received it.
struct Datagram {
  std::string bytes;
  std::string source;  // the sender's dotted IPv4 address; empty where unknown
  bool operator==(const Datagram&) const = default;
};

enum class SendOutcome {
  sent,
  unreachable,  // no route to any network: the machine is not on one
  failed,       // anything else, the socket layer's text says what
};
struct SendResult {
  SendOutcome outcome = SendOutcome::sent;
  std::string error;
};
// The outcome of a send that failed with errno `err`.
SendOutcome sendOutcomeFor(int err);

// The discovery socket of the session list.
class DiscoveryChannel {
 public:
  virtual ~DiscoveryChannel() = default;
  // Starts a collection: sends the request to every destination. It counts as sent when it left for
  // at least one of them; when none took it, the first destination's failure says why. A reply to an
  // earlier request, one that came after its collection ended, is never received after this.
  virtual SendResult sendRequest() = 0;
  // One receive attempt of at most timeoutMs: the datagram (its bytes cut to kReplyBufferBytes), or
  // nullopt when nothing arrived, the receive failed or the datagram held only blanks.
  virtual std::optional<Datagram> receive(int timeoutMs) = 0;
};

// The real one: a UDP socket with broadcasting on, sending to `port` on each destination. A local
// address binds the socket to it (tests give each peer a loopback address of its own); empty takes
// the system's choice.
class UdpDiscovery : public DiscoveryChannel {
 public:
  UdpDiscovery(int port, std::vector<std::string> destinations, std::string localAddress = {});
  ~UdpDiscovery() override;
  UdpDiscovery(const UdpDiscovery&) = delete;
  UdpDiscovery& operator=(const UdpDiscovery&) = delete;

  // False with the reason when the socket could not be made.
  bool open(std::string* error = nullptr);
  // Each request leaves from a socket of its own, made before the last one is closed, so its port
  // differs from the last request's: a late reply to that one goes to a closed port. Where no new
  // socket can be made, the old one is emptied of what it holds.
  SendResult sendRequest() override;
  std::optional<Datagram> receive(int timeoutMs) override;

 private:
  int makeSocket(std::string* error);
  int port_;
  bool requested_ = false;  // a request has left from fd_
  std::vector<std::string> destinations_;
  std::string localAddress_;
  int fd_ = -1;
};

// The receive loop of the collection: `receive` makes one attempt, `handle` takes each datagram and
// says whether the list has room for more, `afterAttempt` runs after every attempt (the window
// processes its pending events there). It ends after kCollectEndCount - 1 silent attempts in a row,
// when the list is full, or at the first attempt due kCollectMaxMs after the start on `nowMs` (a
// monotonic clock; the steady clock unless a test gives its own). Returns the number of attempts made.
std::int64_t steadyMs();
int collectLoop(const std::function<std::optional<Datagram>()>& receive, const std::function<bool(const Datagram&)>& handle,
                const std::function<void()>& afterAttempt, const std::function<std::int64_t()>& nowMs = steadyMs);

// One row of the session list, as its seven columns show it.
struct SessionRow {
  std::string number;   // 1, 2, ... in the order of arrival
  std::string name;
  std::string map;      // "unknown" for a blank map name
  std::string players;  // current "/" max
  std::string ping;     // "999" until an echo came back
  std::string ip;
  std::string status;
  bool operator==(const SessionRow&) const = default;
};

inline constexpr std::string_view kNoPing = "999";
// A travel time as the ping column shows it.
std::string pingText(int ms);

// The rows of one collection: one per host, at most kMaxSessionRows.
//
// A host is known by the source of its reply datagrams as well as by the address its reply names.
// The reply names the address our request reached it at, and the request goes to the limited
// broadcast and to each interface's broadcast, so one host may answer twice naming two addresses: the
// limited broadcast gives an address of the interface it arrived on, a subnet's broadcast that
// subnet's address. Both replies leave the host from the one address its route back to us takes, so
// their source is the same. A second reply from a listed source, or naming a listed address, is the
// same host; the row keeps the address of its first reply, which is where the join goes. (A host
// that shares two networks with us answers from two sources, naming one address of each, and is
// listed once per network: nothing in its replies tells us it is one machine.)
class SessionTable {
 public:
  // Adds the row for a reply datagram from `source` (empty where unknown: then the address it names
  // alone tells hosts apart); null when it is no session reply, its host is listed or the table is
  // full.
  const SessionRow* add(std::string_view datagram, std::string_view source = {});
  // The ping of the row whose address is `address`; its index, or nullopt when none has it.
  std::optional<size_t> setPing(std::string_view address, int ms);
  bool full() const { return rows_.size() >= kMaxSessionRows; }
  void clear();
  const std::vector<SessionRow>& rows() const { return rows_; }
  // The address of each row, blanks trimmed, in the rows' order: what the pings go to.
  std::vector<std::string> addresses() const;

 private:
  std::vector<SessionRow> rows_;
  std::unordered_map<std::string, size_t> byAddress_;  // trimmed address -> row
  std::unordered_set<std::string> sources_;
};

// ---- Entry ----

// "vx_playerCanEnter " + name + "," + version.
std::string canEnterLine(std::string_view name, std::string_view version);

// What the joiner sends after the acceptance, from its profile:
// "vx_playerEnter " + name + "," + red + "," + green + "," + blue + "," + ship + "," + avatar.
std::string enterLine(const settings::PlayerProfile& p);

inline constexpr int kIdPolls = 55;
inline constexpr int kIdPollWaitMs = 5;

// After "vx_playerEnter": one "vx_playerId", a wait of 1 ms, then, as long as no id above 0 has
// arrived, "vx_playerId" and a wait of 5 ms, at most kIdPolls times. `wait` must let the answers in
// (the window processes its events). The id, or 0 when none came; an id that arrives during the very
// last wait still counts.
struct IdPolling {
  std::function<void(std::string_view line)> send;
  std::function<void(int ms)> wait;
  std::function<int()> assignedId;
};
int awaitPlayerId(const IdPolling& p);

// Waits about `ms` milliseconds on the UI thread while its events go on being served: windows paint,
// timers tick, connections are accepted.
void waitResponsive(int ms);

}  // namespace lobby
