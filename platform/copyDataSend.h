#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

// The sending half of the copy-data channel: one record handed to the endpoint that is registered under
// a window title. The engine plug-in links this file, so it uses nothing but the C library: no Qt and no
// state of its own.
//
// A title's endpoint is an abstract AF_UNIX stream socket. Its name carries the user id, so two users'
// menus on one machine never meet, and the title bytes, so only the exact title is found. A record on
// the wire is dwData (u32 little-endian), cbData (u32 little-endian) and cbData bytes; the endpoint
// answers with a 4-byte result once its handler has run.
namespace platform {

// Optional environment variable: when set, its text becomes part of every endpoint name, so a test run
// (and the engine it starts, which inherits the variable) meets only its own endpoints and never a menu
// the same user has open on the desktop.
inline constexpr char copyDataScopeVariable[] = "VARNIX_COPYDATA_SCOPE";

// The socket name (with its leading zero byte) for a title, a user and a scope (empty: none). Titles
// too long to be spelled out in full are shortened to a prefix plus a 64-bit hash of all their bytes.
std::string copyDataSocketName(std::string_view title, uid_t uid, std::string_view scope);

// The name this process uses: its effective user id and the scope from the environment.
std::string copyDataSocketName(std::string_view title);

// What sendCopyData reports.
inline constexpr int copyDataNotFound = 0;  // no endpoint has this title ("window not found")
inline constexpr int copyDataSent = 1;      // sent; the answer may or may not have come in time
inline constexpr int copyDataFailed = -1;   // found, but sending failed: errno tells why

// Sends one record to the endpoint titled title (exact bytes, zero-terminated) and waits for its answer,
// the whole call bounded by timeoutMs: connecting, sending and waiting. The answer itself is not looked
// at. Never raises SIGPIPE, so an endpoint vanishing mid-send cannot kill the caller. On
// copyDataFailed, errno holds the system's error.
int sendCopyData(const char* title, uint32_t dwData, const void* data, uint32_t cbData,
                 int timeoutMs = 450);

}  // namespace platform
