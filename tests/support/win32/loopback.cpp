#include "support/loopback.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <cstdlib>
#include <mutex>

namespace testing_support {
namespace {

// Winsock is started once for the test program's lifetime (the host layer's own start and
// cleanup count separately).
void StartWinsock() {
    static std::once_flag once;
    std::call_once(once, [] {
        WSADATA data;
        // Asks for Winsock 2.2, and call_once keeps concurrent first callers from starting it
        // twice. WSACleanup is never called here.
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0) std::abort();
    });
}

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(port);
    return at;
}

SOCKET NewSocket() {
    StartWinsock();
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) std::abort();
    // Without this, a started child process could inherit the socket and keep the connection open
    // after it is closed here.
    SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    return s;
}

} // namespace

Socket BindLoopback(std::uint16_t& port) {
    SOCKET s = NewSocket();
    sockaddr_in at = Loopback(0);
    // getsockname reads and updates size.
    int size = sizeof at;
    if (bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&at), &size) != 0)
        std::abort();
    port = ntohs(at.sin_port);
    return s;
}

Socket ListenOnLoopback(int backlog, std::uint16_t& port) {
    Socket s = BindLoopback(port);
    if (listen(s, backlog) != 0) std::abort();
    return s;
}

Socket ConnectToLoopback(std::uint16_t port) {
    SOCKET s = NewSocket();
    sockaddr_in at = Loopback(port);
    if (connect(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) std::abort();
    return s;
}

Socket Accept(Socket listener) {
    SOCKET s = accept(listener, nullptr, nullptr);
    // A failed accept returns kNoSocket instead of aborting, so the caller decides what to do.
    if (s == INVALID_SOCKET) return kNoSocket;
    SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    return s;
}

bool WaitReadable(Socket socket, int ms) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket, &readable);
    // For example, 1500 ms becomes 1 s and 500000 µs. Winsock ignores select's first argument, and
    // both a timeout and an error give false.
    timeval wait{ms / 1000, (ms % 1000) * 1000};
    return select(0, &readable, nullptr, nullptr, &wait) > 0;
}

int Receive(Socket socket, char* buffer, int size) {
    return recv(socket, buffer, size, 0);
}

bool SendAll(Socket socket, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        int n = send(socket, bytes.data() + done, int(bytes.size() - done), 0);
        // A failing or zero-byte send ends with false; bytes already sent stay sent.
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

void EndSending(Socket socket) {
    // Sends FIN, but the socket can still receive.
    shutdown(socket, SD_SEND);
}

void CloseSocket(Socket socket) {
    closesocket(socket);
}

void ResetSocket(Socket socket) {
    // Linger on with a zero timeout makes closesocket abort the connection with RST instead of
    // FIN.
    linger hard{1, 0};
    setsockopt(socket, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof hard);
    closesocket(socket);
}

} // namespace testing_support
