/*
 * Implements the loopback helpers with BSD sockets. Every descriptor is made close-on-exec, and
 * every address comes from Loopback. Setup failures abort, while failures in later calls come back
 * as kNoSocket, false or a negative count.
 */
#include "support/loopback.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {
namespace {

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(port);
    return at;
}

} // namespace

Socket BindLoopback(std::uint16_t& port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) std::abort();
    // Port 0 asks bind for a free port; getsockname then reads the chosen one back, and ntohs
    // converts it from network order.
    sockaddr_in at = Loopback(0);
    socklen_t size = sizeof at;
    if (bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) != 0)
        std::abort();
    port = ntohs(at.sin_port);
    return fd;
}

Socket ListenOnLoopback(int backlog, std::uint16_t& port) {
    int fd = BindLoopback(port);
    if (listen(fd, backlog) != 0) std::abort();
    return fd;
}

Socket ConnectToLoopback(std::uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at = Loopback(port);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) std::abort();
    return fd;
}

Socket Accept(Socket listener) {
    int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    return fd < 0 ? kNoSocket : fd;
}

bool WaitReadable(Socket socket, int ms) {
    // True once poll reports an event; false when ms elapse first or poll itself fails.
    pollfd p{socket, POLLIN, 0};
    return poll(&p, 1, ms) > 0;
}

int Receive(Socket socket, char* buffer, int size) {
    return int(recv(socket, buffer, std::size_t(size), 0));
}

bool SendAll(Socket socket, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        // MSG_NOSIGNAL turns a closed peer into a failed send instead of SIGPIPE. An interrupted
        // call is retried, and a zero or failed send stops with false.
        ssize_t n = send(socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

void EndSending(Socket socket) {
    shutdown(socket, SHUT_WR);
}

void CloseSocket(Socket socket) {
    close(socket);
}

void ResetSocket(Socket socket) {
    // Lingering on with a zero timeout makes close drop unsent data and send RST rather than FIN.
    linger hard{1, 0};
    setsockopt(socket, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close(socket);
}

} // namespace testing_support
