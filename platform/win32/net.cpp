// TCP client sockets on Windows Sockets 1.1 (wsock32). Every socket is switched to
// non-blocking mode once connected, so Send and Receive never wait; a connection attempt
// waits in select() up to the caller's limit.
#include "platform/net.h"

#include "platform/clock.h"
#include "platform/win32/windows_api.h"

#include <cstring>
#include <winsock.h>

namespace net {
namespace {
// Shared by every call below: set only when WSAStartup succeeds and cleared by Cleanup, so a
// repeated Startup starts Winsock once and Cleanup calls WSACleanup only after a successful start.
bool started = false;

::SOCKET Socket(const Connection& connection) {
    return static_cast<::SOCKET>(connection.get());
}

Connection Own(::SOCKET s) {
    return Connection{static_cast<SocketKind::Value>(s)};
}
} // namespace

bool Startup() {
    if (started) return true;
    ::WSADATA data{};
    // Asks for Windows Sockets 1.1; a failure leaves started false, and ResolveIPv4 and Connect
    // then refuse at once.
    started = ::WSAStartup(MAKEWORD(1, 1), &data) == 0;
    return started;
}

void Cleanup() {
    if (started) ::WSACleanup();
    started = false;
}

bool IsStarted() {
    return started;
}

bool ResolveIPv4(const std::string& host, std::uint32_t& address) {
    if (!started || host.empty()) return false;
    // inet_addr answers INADDR_NONE both for a bad text and for 255.255.255.255.
    if (host == "255.255.255.255") {
        address = INADDR_NONE;
        return true;
    }
    // Dotted text is tried first, so a name lookup is made only for text that is not an address.
    unsigned long dotted = ::inet_addr(host.c_str());
    if (dotted != INADDR_NONE) {
        address = std::uint32_t(dotted);
        return true;
    }
    // Only an IPv4 answer of four bytes is taken, and only its first address; the result stays in
    // network byte order, as s_addr holds it.
    const ::hostent* found = ::gethostbyname(host.c_str());
    if (!found || found->h_addrtype != AF_INET || found->h_length != 4 || !found->h_addr_list ||
        !found->h_addr_list[0])
        return false;
    ::in_addr first{};
    memcpy(&first, found->h_addr_list[0], sizeof first);
    address = std::uint32_t(first.s_addr);
    return true;
}

Connection Connect(std::uint32_t address, std::uint16_t port, int limitMs) {
    // A limit of zero or less fails before any socket is made.
    if (!started || limitMs <= 0) return Connection{};
    ::SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return Connection{};
    Connection connection = Own(s);
    u_long nonBlocking = 1;
    // Non-blocking before connect, so connect reports WSAEWOULDBLOCK at once instead of waiting
    // past the limit.
    if (::ioctlsocket(s, FIONBIO, &nonBlocking) != 0) return Connection{};
    ::sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = ::htons(port);
    to.sin_addr.s_addr = address;
    if (::connect(s, reinterpret_cast<const ::sockaddr*>(&to), sizeof to) == 0) return connection;
    if (::WSAGetLastError() != WSAEWOULDBLOCK) return Connection{};
    // The deadline is absolute, so time spent in each select() counts against the same limit.
    std::int64_t end = host::ClockMilliseconds() + limitMs;
    for (;;) {
        std::int64_t left = end - host::ClockMilliseconds();
        if (left <= 0) return Connection{};
        ::fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(s, &writable);
        FD_SET(s, &failed);
        ::timeval wait{long(left / 1000), long(left % 1000 * 1000)};
        // Winsock reports a finished connect in the writable set and a refused one in the failed
        // set.
        int ready = ::select(0, nullptr, &writable, &failed, &wait);
        if (ready < 0) return Connection{};
        if (ready == 0) continue; // the limit is checked again above
        if (FD_ISSET(s, &failed)) return Connection{};
        int error = 0;
        int size = sizeof error;
        // Writable alone is not taken as connected: a pending error on the socket still fails the
        // attempt.
        if (::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0 ||
            error != 0)
            return Connection{};
        return connection;
    }
}

long Send(const Connection& connection, const void* data, std::size_t size) {
    // The length is capped at the largest int, so a caller must loop on the count returned: a 3
    // GiB buffer sends at most 2147483647 bytes per call.
    int chunk = size > 0x7FFFFFFF ? 0x7FFFFFFF : int(size);
    int n = ::send(Socket(connection), static_cast<const char*>(data), chunk, 0);
    return n < 0 ? -1 : long(n);
}

long Waiting(const Connection& connection) {
    ::SOCKET s = Socket(connection);
    u_long count = 0;
    if (::ioctlsocket(s, FIONREAD, &count) != 0) return kBroken;
    if (count > 0) return long(count > 0x7FFFFFFF ? 0x7FFFFFFF : count);
    // No bytes: either nothing has arrived yet or the peer has closed. A peek tells the
    // two apart so that an end is seen at once.
    char probe;
    int n = ::recv(s, &probe, 1, MSG_PEEK);
    // The peek found a byte that FIONREAD did not count yet; one byte is reported.
    if (n > 0) return 1;
    if (n == 0) return kEnded;
    int error = ::WSAGetLastError();
    return error == WSAEWOULDBLOCK || error == WSAEINTR ? 0 : kBroken;
}

long Receive(const Connection& connection, void* buffer, std::size_t size) {
    int chunk = size > 0x7FFFFFFF ? 0x7FFFFFFF : int(size);
    int n = ::recv(Socket(connection), static_cast<char*>(buffer), chunk, 0);
    // A closed peer and an error both give -1; Waiting tells an end apart from a break.
    return n <= 0 ? -1 : long(n);
}

bool SocketKind::Close(Value socket) {
    return ::closesocket(static_cast<::SOCKET>(socket)) == 0;
}

} // namespace net
