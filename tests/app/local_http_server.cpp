/*
 * Serves one request per connection from a background thread: it reads up to the blank line, logs
 * the path, and answers from the table Serve fills or with 404. Replies may announce a length of
 * their own, omit it, or send generated zeros after the body. A mutex guards the table and the log
 * between the test thread and the server thread.
 */
#include "local_http_server.h"

#include "support/loopback.h"

#include <algorithm>

namespace testing_support {

LocalHttpServer::LocalHttpServer() {
    // Listens before the thread starts, so Run never sees an unset listener.
    listener_ = ListenOnLoopback(16, port_);
    thread_ = std::thread([this] { Run(); });
}

LocalHttpServer::~LocalHttpServer() {
    // Run checks stop_ every 50 ms, but a connection being answered may hold the join for up to 5
    // s per read wait.
    stop_ = true;
    thread_.join();
    CloseSocket(listener_);
}

std::string LocalHttpServer::host() const {
    return "127.0.0.1:" + std::to_string(port_);
}

void LocalHttpServer::Serve(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    replies_[path] = std::move(reply);
}

std::vector<std::string> LocalHttpServer::Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
}

void LocalHttpServer::Run() {
    while (!stop_) {
        if (!WaitReadable(listener_, 50)) continue;
        Socket connection = Accept(listener_);
        if (connection == kNoSocket) continue;
        Answer(connection);
        CloseSocket(connection);
    }
}

void LocalHttpServer::Answer(Socket connection) {
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos) {
        // Without a blank line within 5 s, or on a closed connection, no reply is sent and nothing
        // is logged.
        if (!WaitReadable(connection, 5000)) return;
        int n = Receive(connection, buffer, sizeof buffer);
        if (n <= 0) return;
        request.append(buffer, size_t(n));
    }
    // "GET /path HTTP/1.1"
    size_t start = request.find(' ') + 1, end = request.find(' ', start);
    std::string path = request.substr(start, end - start);
    Reply reply{404, "not here", -1};
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(path);
        if (auto it = replies_.find(path); it != replies_.end()) reply = it->second;
    }
    // The default length counts body plus generated bytes: a 3-byte body with 10 generated
    // announces 13.
    std::int64_t length = reply.announcedLength < 0
                              ? std::int64_t(reply.body.size() + reply.generated)
                              : reply.announcedLength;
    std::string response =
        "HTTP/1.1 " + std::to_string(reply.status) + " X\r\n" +
        (reply.announce ? "Content-Length: " + std::to_string(length) + "\r\n" : std::string()) +
        "Connection: close\r\n\r\n" + reply.body;
    bool sending = SendAll(connection, response);
    const std::string zeros(1 << 20, '\0');
    // Sending stops early when the client goes away or the server is stopping.
    for (std::uint64_t left = reply.generated; sending && left > 0 && !stop_;) {
        std::size_t n = std::size_t(std::min<std::uint64_t>(left, zeros.size()));
        sending = SendAll(connection, n == zeros.size() ? zeros : zeros.substr(0, n));
        left -= n;
    }
    EndSending(connection);
}

} // namespace testing_support
