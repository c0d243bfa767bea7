/*
 * Creates a named pipe and a bound Unix-domain socket in a test folder. ok is assigned only after
 * the fifo exists and the path fits, and the early returns leave it untouched.
 */
#include "support/test_support.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace testing_support {

SpecialFiles::SpecialFiles(const TempDir& folder)
    : fifo(folder.host("fifo")), socket(folder.host("sock")) {
    if (mkfifo(fifo.c_str(), 0644) != 0) return;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for a terminating NUL, which the zeroed address already supplies.
    if (socket.size() >= sizeof address.sun_path) return;
    socket.copy(address.sun_path, socket.size());
    socketHandle_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ok = socketHandle_ >= 0 &&
         bind(socketHandle_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

SpecialFiles::~SpecialFiles() {
    if (socketHandle_ >= 0) close(socketHandle_);
}

} // namespace testing_support
