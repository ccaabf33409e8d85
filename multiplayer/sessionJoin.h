#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "multiplayer/lobbyProtocol.h"

// The joiner's side of a LAN session without windows: the discovery broadcast and the collection of
// the replies, the rows of the session list, and the polls for a player id after the host accepted.
//
// The request goes to the limited broadcast and to the broadcast address of every other IPv4
// interface that is up: on a machine with several networks, or one whose default route leads
// elsewhere, the limited broadcast leaves by one interface only, and the hosts on the other networks
// would never hear of us. A host that hears it twice answers twice; the list keeps one row per address.
namespace lobby {

inline constexpr size_t kReplyBufferBytes = 576;  // a longer reply is cut
inline constexpr int kReceiveTimeoutMs = 25;
// The attempt counter starts at 1, a silent attempt adds 1, a reply sets it back to 1, and the
// collection ends when it reaches this: after 14 silent attempts in a row.
inline constexpr int kCollectEndCount = 15;
inline constexpr std::string_view kLimitedBroadcast = "255.255.255.255";

// "255.255.255.255", then the broadcast address of each other IPv4 interface that is up and can
// broadcast, loopback left out, each once.
std::vector<std::string> broadcastDestinations();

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
  // Sends the request to every destination. It counts as sent when it left for at least one of them;
  // when none took it, the first destination's failure says why.
  virtual SendResult sendRequest() = 0;
  // One receive attempt of at most timeoutMs: the datagram's bytes (cut to kReplyBufferBytes), or
  // nullopt when nothing arrived, the receive failed or the datagram held only blanks.
  virtual std::optional<std::string> receive(int timeoutMs) = 0;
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
  SendResult sendRequest() override;
  std::optional<std::string> receive(int timeoutMs) override;

 private:
  int port_;
  std::vector<std::string> destinations_;
  std::string localAddress_;
  int fd_ = -1;
};

// The receive loop of the collection: `receive` makes one attempt, `handle` takes each datagram,
// `afterAttempt` runs after every attempt (the window processes its pending events there). Returns the
// number of attempts made.
int collectLoop(const std::function<std::optional<std::string>()>& receive,
                const std::function<void(const std::string&)>& handle, const std::function<void()>& afterAttempt);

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

// The rows of one collection: one per host address.
class SessionTable {
 public:
  // Adds the row for a reply datagram; null when it is no session reply or its address is listed.
  const SessionRow* add(std::string_view datagram);
  // The ping of every row whose address is `source`.
  void setPing(std::string_view source, int ms);
  void clear() { rows_.clear(); }
  const std::vector<SessionRow>& rows() const { return rows_; }

 private:
  std::vector<SessionRow> rows_;
};

// ---- Entry ----

// "vx_playerCanEnter " + name + "," + version.
std::string canEnterLine(std::string_view name, std::string_view version);

// What the joiner sends after the acceptance, from the profile.
struct JoinerProfile {
  std::string name;
  int red = 0, green = 0, blue = 0;
  int ship = 0, avatar = 0;
};
// "vx_playerEnter " + name + "," + red + "," + green + "," + blue + "," + ship + "," + avatar.
std::string enterLine(const JoinerProfile& p);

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
