#pragma once
// Sockets on 127.0.0.1 for the test servers: nothing a test starts listens elsewhere.
// The same calls on both hosts: BSD sockets on Linux (posix/loopback.cpp), Winsock on
// Windows (win32/loopback.cpp). Sockets are not inherited by programs a test starts.
#include <cstdint>
#include <string>

namespace testing_support {

#ifdef _WIN32
using Socket = std::uintptr_t; // Winsock's SOCKET
#else
using Socket = int;
#endif
inline constexpr Socket kNoSocket = Socket(-1);

// A TCP socket bound to 127.0.0.1 at a port the system picks, not yet listening; `port`
// receives the port. Aborts when it cannot be had, since no test that asks for one can go
// on without it.
Socket BindLoopback(std::uint16_t& port);

// The same, listening with a queue of `backlog` connections.
Socket ListenOnLoopback(int backlog, std::uint16_t& port);

// A connection to 127.0.0.1:`port`; aborts when there is none.
Socket ConnectToLoopback(std::uint16_t port);

// The next connection waiting on `listener`, or kNoSocket.
Socket Accept(Socket listener);

// Whether `socket` has something to read, or its end, within `ms` milliseconds.
bool WaitReadable(Socket socket, int ms);

// Up to `size` received bytes: their count, 0 at the connection's end, below 0 on failure.
int Receive(Socket socket, char* buffer, int size);

// Sends all of `bytes`, as far as the connection takes them; false when it took fewer.
bool SendAll(Socket socket, const std::string& bytes);

// Ends the sending side (FIN); receiving goes on.
void EndSending(Socket socket);

void CloseSocket(Socket socket);

// Closes with a reset (RST) instead of an orderly end.
void ResetSocket(Socket socket);

} // namespace testing_support
