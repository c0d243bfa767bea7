// Sockets on Windows (Windows Sockets 1.1) against a listener of the test's own on
// 127.0.0.1: connecting, sending, what is waiting, the peer's end, a refused connection,
// and nothing before the start.
#include "platform/net.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <winsock.h>

#include <string>

namespace {

// A listening socket on 127.0.0.1 at a port the system picks.
struct Listener {
    SOCKET socket = INVALID_SOCKET;
    std::uint16_t port = 0;
    Listener() {
        socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
        int size = sizeof at;
        if (::bind(socket, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
            ::listen(socket, 4) != 0 ||
            ::getsockname(socket, reinterpret_cast<sockaddr*>(&at), &size) != 0)
            return;
        port = ::ntohs(at.sin_port);
    }
    ~Listener() { ::closesocket(socket); }
};

// Waits up to 30 s for `Waiting` to leave 0.
long WaitForSomething(const net::Connection& connection) {
    for (int i = 0; i < 3000; ++i) {
        long waiting = net::Waiting(connection);
        if (waiting != 0) return waiting;
        ::Sleep(10);
    }
    return 0;
}

TEST(WindowsNet, ConnectsSendsReceivesAndSeesTheEnd) {
    ASSERT_TRUE(net::Startup());
    std::uint32_t loopback = 0;
    ASSERT_TRUE(net::ResolveIPv4("127.0.0.1", loopback));
    EXPECT_EQ(loopback, ::htonl(INADDR_LOOPBACK));
    {
        Listener listener;
        ASSERT_NE(listener.port, 0);
        net::Connection connection = net::Connect(loopback, listener.port, 30000);
        ASSERT_TRUE(connection);
        SOCKET peer = ::accept(listener.socket, nullptr, nullptr);
        ASSERT_NE(peer, INVALID_SOCKET);

        EXPECT_EQ(net::Waiting(connection), 0); // nothing yet, and no waiting for it
        EXPECT_EQ(net::Send(connection, "GET", 3), 3);
        char got[16] = {};
        ASSERT_EQ(::recv(peer, got, sizeof got, 0), 3);
        EXPECT_EQ(std::string(got, 3), "GET");

        ASSERT_EQ(::send(peer, "answer", 6, 0), 6);
        EXPECT_EQ(WaitForSomething(connection), 6);
        char buffer[16] = {};
        EXPECT_EQ(net::Receive(connection, buffer, sizeof buffer), 6);
        EXPECT_EQ(std::string(buffer, 6), "answer");
        EXPECT_EQ(net::Receive(connection, buffer, sizeof buffer), -1); // nothing waits

        ::closesocket(peer);
        EXPECT_EQ(WaitForSomething(connection), net::kEnded);
        EXPECT_TRUE(connection.close());
    }
    net::Cleanup();
}

TEST(WindowsNet, NoConnectionWhereNothingListensOrBeforeTheStart) {
    std::uint16_t closedPort = 0;
    ASSERT_TRUE(net::Startup());
    {
        Listener listener; // its port is free once it goes
        closedPort = listener.port;
    }
    std::uint32_t loopback = 0;
    ASSERT_TRUE(net::ResolveIPv4("127.0.0.1", loopback));
    EXPECT_FALSE(net::Connect(loopback, closedPort, 30000));
    EXPECT_FALSE(net::Connect(loopback, closedPort, 0));
    EXPECT_FALSE(net::ResolveIPv4("", loopback));
    net::Cleanup();
    EXPECT_FALSE(net::IsStarted());
    EXPECT_FALSE(net::ResolveIPv4("127.0.0.1", loopback));
    EXPECT_FALSE(net::Connect(::htonl(INADDR_LOOPBACK), closedPort, 1000));
}

} // namespace
