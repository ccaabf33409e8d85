#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "multiplayer/lobbyAddress.h"
#include "multiplayer/lobbyHandlers.h"

// Sending the lobby's lines.
//
// Each address gets a connection of its own, opened, written and closed one after the other. On the
// UI thread the connect attempt waits in a local event loop, so the window keeps painting and its
// timers keep running (a timer may send in turn); elsewhere it simply blocks. Either way the attempt
// ends after the endpoint's connect time-out. Failures are logged with each mode's own code, or given
// up silently where a peer that has gone is no fault of ours; nothing is retried.
namespace lobby {

// Where a send failed: the destination could not be set, the connection could not be opened, or the
// bytes could not be written. Each mode decides which of these it logs, and under which code.
enum class SendStep { prepare, connect, write };

struct SendFailure {
  SendStep step;
  std::string text;
};

// A mode's log codes by the step that failed; an empty code: given up silently.
struct SendCodes {
  std::string_view prepare;
  std::string_view connect;
  std::string_view write;
  constexpr std::string_view forStep(SendStep s) const {
    return s == SendStep::prepare ? prepare : s == SendStep::connect ? connect : write;
  }
};
SendCodes codesFor(Delivery mode);

// One connection to `address` on the endpoint's port that carries `bytes` and is closed again;
// nothing is logged. Blocks for at most the endpoint's connect time-out (twice: connect, then write).
// With awaitReceiver, our side is ended and the receiver's end awaited (once more at most the time-out):
// a receiver ends its side once it has handled the whole message, so the sender's next connection can
// never be served beside this one, on another of the receiver's threads, and overtake it.
std::optional<SendFailure> transmit(const Endpoint& ep, std::string_view address, const std::string& bytes,
                                    bool awaitReceiver = false);
// Logs a failure under the code its step has in `codes`, within the peers' log budget.
void logSendFailure(const SendFailure& f, const SendCodes& codes);

// One line to one address: a connection that cannot be opened is given up silently.
bool sendToPeer(const Endpoint& ep, std::string_view address, std::string_view line);
// Several lines on one connection to one address.
bool sendLinesToPeer(const Endpoint& ep, std::string_view address, const std::vector<std::string>& lines);
// One line to each address in order; one that cannot be reached is skipped silently.
void sendToClients(const Endpoint& ep, const std::vector<std::string>& addresses, std::string_view line);
// As sendToClients, for a line that came from one client and goes on to the others.
void forwardToClients(const Endpoint& ep, const std::vector<std::string>& addresses, std::string_view line);
// A block of lines on one connection per address, in the order given.
void sendLinesToAll(const Endpoint& ep, const std::vector<std::string>& addresses,
                    const std::vector<std::string>& lines);
// A joiner's line to the host it asks.
bool sendToHost(const Endpoint& ep, std::string_view address, std::string_view line);

// What the handlers asked for, in order, each by its mode. A single-line mode given several lines
// sends each line as a message of its own.
void deliver(const Endpoint& ep, const Outgoing& out);
void deliver(const Endpoint& ep, const std::vector<Outgoing>& out);

}  // namespace lobby
