#include "support/script_server.h"

#include "support/loopback.h"

#include <chrono>

namespace testing_support {
namespace {

// Waits up to `ms` for `socket` to become readable, waking every 50 ms to see `stop`.
bool WaitReadable(Socket socket, int ms, const std::atomic<bool>& stop) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stop && std::chrono::steady_clock::now() < end)
        if (testing_support::WaitReadable(socket, 50)) return true;
    return false;
}

} // namespace

ScriptServer::ScriptServer(std::vector<ScriptStep> script) : script_(std::move(script)) {
    listener_ = ListenOnLoopback(4, port_);
    thread_ = std::thread([this] { Serve(); });
}

ScriptServer::~ScriptServer() {
    stop_ = true;
    thread_.join();
    CloseSocket(listener_);
}

std::string ScriptServer::request() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return request_;
}

void ScriptServer::Serve() {
    if (!WaitReadable(listener_, 60000, stop_)) return;
    Socket fd = Accept(listener_);
    if (fd == kNoSocket) return;
    accepted_ = true;

    // The request: up to the blank line, or whatever came within 10 seconds.
    char buffer[4096];
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (request_.find("\r\n\r\n") != std::string::npos) break;
        }
        if (!WaitReadable(fd, 10000, stop_)) break;
        int n = Receive(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        std::lock_guard<std::mutex> lock(mutex_);
        request_.append(buffer, std::size_t(n));
    }

    for (const ScriptStep& step : script_) {
        if (stop_) break;
        switch (step.kind) {
        case ScriptStep::Send:
            SendAll(fd, step.bytes);
            break;
        case ScriptStep::Pause:
            std::this_thread::sleep_for(std::chrono::milliseconds(step.ms));
            break;
        case ScriptStep::Close:
            CloseSocket(fd);
            return;
        case ScriptStep::Reset:
            ResetSocket(fd);
            return;
        }
    }
    // Unanswered from here: hold the connection until the client closes or we are told to
    // stop.
    while (WaitReadable(fd, 60000, stop_)) {
        int n = Receive(fd, buffer, sizeof buffer);
        if (n <= 0) break;
    }
    CloseSocket(fd);
}

RefusingPort::RefusingPort() {
    socket_ = BindLoopback(port_);
}
RefusingPort::~RefusingPort() {
    CloseSocket(socket_);
}

} // namespace testing_support
