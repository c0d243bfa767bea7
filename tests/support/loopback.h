#pragma once
// Sockets on 127.0.0.1 for the test servers: nothing a test starts listens elsewhere.
#include <cstdint>

namespace testing_support {

// A TCP socket (close-on-exec) bound to 127.0.0.1 at a port the system picks, not yet
// listening; `port` receives the port. Aborts when it cannot be had, since no test that
// asks for one can go on without it.
int BindLoopback(std::uint16_t& port);

// The same, listening with a queue of `backlog` connections.
int ListenOnLoopback(int backlog, std::uint16_t& port);

} // namespace testing_support
