#pragma once
#ifndef _WIN32
#include <sys/types.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <string>
#include <string_view>

// The sending half of the copy-data channel: one record handed to the endpoint that is registered under
// a window title. The engine plug-in links this file, so it uses nothing but the C library: no Qt and no
// state of its own.
//
// A title's endpoint is a Unix stream socket file in the user's private runtime folder (runtimeFolder.h),
// so two users' menus on one machine never meet, and its name spells out the title bytes, so only the
// exact title is found. Both ends also ask the kernel who is at the other end (SO_PEERCRED) and talk
// to their own user only. A record on the wire is dwData (u32 little-endian), cbData (u32
// little-endian) and cbData bytes; the endpoint answers with a 4-byte result once its handler has run.
//
// The Windows plug-in (Pontel.dll, under Wine) cannot reach a socket file: Wine's Winsock has none. Its
// sender (copyDataSendWin.cpp) reaches the menu over loopback TCP instead, with a token the menu hands
// to the engine it starts; there the socket-path functions below do not exist and the user arguments
// are not looked at.
namespace platform {

#ifdef _WIN32
// Windows has no user ids; the token stands in for the check of the peer's user.
using uid_t = unsigned;
#endif

// Optional environment variable: when set, its text becomes part of every endpoint name, so a test run
// (and the engine it starts, which inherits the variable) meets only its own endpoints and never a menu
// the same user has open on the desktop.
inline constexpr char copyDataScopeVariable[] = "VARNIX_COPYDATA_SCOPE";

// The socket file for a title and a scope (empty: none) in folder. Titles too long to be spelled out
// in full are shortened to a prefix plus a 64-bit hash of all their bytes; empty when even that does
// not fit a socket address (a folder of a hundred characters).
std::string copyDataSocketPath(std::string_view folder, std::string_view title, std::string_view scope);

// The socket file this process uses: its private runtime folder and the scope from the environment.
// Empty, with the reason in error, when there is no private folder or the name does not fit.
std::string copyDataSocketPath(std::string_view title, std::string& error);

// What sendCopyData reports.
// No endpoint of ours has this title ("window not found"), also when the one listening under it
// belongs to another user.
inline constexpr int copyDataNotFound = 0;
inline constexpr int copyDataSent = 1;      // sent; the answer may or may not have come in time
inline constexpr int copyDataFailed = -1;   // found, but sending failed: errno tells why

// Stands for this process's effective user where a user id is asked for (no account has this id).
inline constexpr uid_t copyDataOwnUser = uid_t(-1);

// Sends one record to the endpoint titled title (exact bytes, zero-terminated) and waits for its answer,
// the whole call bounded by timeoutMs: connecting, sending and waiting. The answer itself is not looked
// at. Never raises SIGPIPE, so an endpoint vanishing mid-send cannot kill the caller. On
// copyDataFailed, errno holds the system's error (on Windows, WSAGetLastError()). The listener must run as listenerUid, our own
// effective user unless a test pretends otherwise; any other gets not a byte of the record.
int sendCopyData(const char* title, uint32_t dwData, const void* data, uint32_t cbData,
                 int timeoutMs = 450, uid_t listenerUid = copyDataOwnUser);

}  // namespace platform
