#pragma once
// Sockets for the download client: IPv4, TCP client side (Windows Sockets 1.1 on Windows).
#include "platform/handle.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace net {
// Start and stop of the socket layer. While not started, resolution and Connect fail, so
// every download fails at its connection step.
bool Startup();
void Cleanup();
bool IsStarted();

struct SocketKind {
    using Value = std::intptr_t;
    static constexpr Value None() { return -1; }
    static bool Close(Value socket);
};
// An open TCP connection; false when there is none.
using Connection = host::Owned<SocketKind>;

// The IPv4 address of `host` in network byte order: a dotted-decimal address is used as
// it is, any other name is resolved and its first IPv4 address taken. False when there
// is none.
bool ResolveIPv4(const std::string& host, std::uint32_t& address);

// A stream connection to address:port, waiting as long as the system's own connection
// time limit allows but no longer than `limitMs` milliseconds. None when it cannot be made
// in that time.
Connection Connect(std::uint32_t address, std::uint16_t port, int limitMs);

// Hands up to `size` bytes to the connection without blocking and without a signal when
// the peer has gone. Returns how many were taken; -1 when none could be taken now (the
// caller may try again later).
long Send(const Connection& connection, const void* data, std::size_t size);

// What is waiting to be received: the count of received bytes (> 0), 0 while nothing has
// arrived, kEnded once the peer has closed its side and every byte was received, kBroken
// when the connection failed (for example a reset).
constexpr long kEnded = -1;
constexpr long kBroken = -2;
long Waiting(const Connection& connection);

// Receives up to `size` of the bytes waiting without blocking; returns how many, or -1
// when none could be received.
long Receive(const Connection& connection, void* buffer, std::size_t size);

} // namespace net
