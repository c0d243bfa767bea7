#include "support/loopback.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>

namespace testing_support {

int BindLoopback(std::uint16_t& port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) std::abort();
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 in the zeroed address lets bind choose; getsockname then reads the chosen port back
    // into at.
    socklen_t size = sizeof at;
    if (bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) != 0)
        std::abort();
    port = ntohs(at.sin_port);
    return fd;
}

int ListenOnLoopback(int backlog, std::uint16_t& port) {
    int fd = BindLoopback(port);
    if (listen(fd, backlog) != 0) std::abort();
    return fd;
}

} // namespace testing_support
