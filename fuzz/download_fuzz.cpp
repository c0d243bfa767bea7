// The download client against a server on 127.0.0.1 that answers with the fuzz input.
//
// Input: one control byte, then the response. Bits 0-1 of the control byte give how many
// more pieces the response is cut into (0 to 3); each cut lies at a position taken from
// the following control bits, and the server sends the next piece only once the client has
// gone to wait for more, so that status line, headers, chunk lines and body are also seen
// split across reads. The server then closes its side.
//
// Findings: a result of 0 with the target file changed (bytes or identity), anything but
// the target left in its folder, a result of 1 with more bytes in the file than the server
// sent, a call of more than 20 seconds.
//
// The client polls for data every 100 ms. Here the server has always sent what it will
// send once the client waits, so the harness ends the client's sleep as soon as the server
// has finished (the link option --wrap=nanosleep routes the platform's sleep here): the
// harness runs at the speed of the exchange, not of the poll. The clock the client's time
// limits read is not touched.
#include "fuzz_support.h"

#include "app/download.h"
#include "platform/net.h"
#include "tests/app/built_in_for_tests.h"
#include "tests/support/loopback.h"

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" int __real_nanosleep(const timespec* request, timespec* remaining);

namespace {

using fuzzing::Finding;

struct Exchange {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> pieces; // the reply for the next connection
    bool calling = false;            // the harness is inside DownloadToFile
    bool sent = false;               // the server has sent everything and closed its side
    bool finished = false;           // the server is done with the connection
    unsigned sleeps = 0;             // times the client went to wait
    unsigned piecesSent = 0;
};
Exchange exchange;
int port = 0;

void Serve(int listener) {
    for (;;) {
        int connection = accept(listener, nullptr, nullptr);
        if (connection < 0) continue;
        timeval limit{2, 0};
        setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        std::vector<std::string> pieces;
        {
            std::lock_guard lock(exchange.mutex);
            pieces = exchange.pieces;
        }
        // The whole request first, so that closing never meets unread bytes.
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, std::size_t(n));
        }
        for (std::size_t p = 0; p < pieces.size(); ++p) {
            send(connection, pieces[p].data(), pieces[p].size(), MSG_NOSIGNAL);
            std::unique_lock lock(exchange.mutex);
            ++exchange.piecesSent;
            unsigned sleeps = exchange.sleeps;
            exchange.changed.notify_all();
            if (p + 1 < pieces.size())
                exchange.changed.wait_for(lock, std::chrono::seconds(2), [&] {
                    return exchange.sleeps != sleeps || !exchange.calling;
                });
        }
        shutdown(connection, SHUT_WR);
        {
            std::lock_guard lock(exchange.mutex);
            exchange.sent = true;
        }
        exchange.changed.notify_all();
        while (recv(connection, buffer, sizeof buffer, 0) > 0) {
        }
        close(connection);
        {
            std::lock_guard lock(exchange.mutex);
            exchange.finished = true;
        }
        exchange.changed.notify_all();
    }
}

// Cuts the response by the control byte (see the top of the file).
std::vector<std::string> Pieces(std::uint8_t control, const std::string& response) {
    std::vector<std::string> pieces;
    unsigned cuts = control & 3;
    std::size_t start = 0;
    for (unsigned c = 0; c < cuts; ++c) {
        unsigned share = (control >> (2 + 2 * c)) & 3; // 1/4 steps through what is left
        std::size_t at = start + (response.size() - start) * (share + 1) / 5;
        pieces.push_back(response.substr(start, at - start));
        start = at;
    }
    pieces.push_back(response.substr(start));
    return pieces;
}

} // namespace

extern "C" int __wrap_nanosleep(const timespec* request, timespec* remaining) {
    std::unique_lock lock(exchange.mutex);
    if (!exchange.calling) {
        lock.unlock();
        return __real_nanosleep(request, remaining);
    }
    ++exchange.sleeps;
    const unsigned pieces = exchange.piecesSent;
    exchange.changed.notify_all();
    auto span = std::chrono::seconds(request->tv_sec) + std::chrono::nanoseconds(request->tv_nsec);
    exchange.changed.wait_for(lock, span,
                              [&] { return exchange.sent || exchange.piecesSent != pieces; });
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    net::Startup(); // as start-up does before the update check
    std::uint16_t listening = 0;
    int listener = testing_support::ListenOnLoopback(4, listening);
    port = listening;
    std::thread(Serve, listener).detach();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = fuzzing::ScratchFolder() + "/download";
    static const std::string target = folder + "/target.bin";
    static const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/update/x";
    if (size == 0) return 0;
    const std::string old = "the old contents";
    fuzzing::RemoveTree(folder);
    mkdir(folder.c_str(), 0755);
    fuzzing::WriteBytes(target, old.data(), old.size());
    struct stat before {};
    stat(target.c_str(), &before);

    const std::string response(reinterpret_cast<const char*>(data) + 1, size - 1);
    {
        std::lock_guard lock(exchange.mutex);
        exchange.pieces = Pieces(data[0], response);
        exchange.calling = true;
        exchange.sent = exchange.finished = false;
    }
    const auto start = std::chrono::steady_clock::now();
    int result = DownloadToFile(url, fuzzing::ProgramPath(target), kTestVersionTextLimits);
    // This server never stalls, so no wait of the client runs to its limit; a call that
    // takes this long has lost its bounds (libFuzzer's -timeout catches one that never ends).
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20))
        Finding("the call took more than 20 seconds");
    {
        std::unique_lock lock(exchange.mutex);
        exchange.calling = false;
        exchange.changed.notify_all();
        if (!exchange.changed.wait_for(lock, std::chrono::seconds(10),
                                       [] { return exchange.finished; }))
            Finding("the server never finished the exchange");
    }

    fuzzing::Tree left = fuzzing::Picture(folder);
    if (left.size() != 1 || !left.count("target.bin"))
        Finding("the folder holds more than the target:\n" +
                fuzzing::Differences({{"target.bin", {}}}, left));
    struct stat after {};
    stat(target.c_str(), &after);
    if (result == 0) {
        if (left["target.bin"].content != old || after.st_ino != before.st_ino)
            Finding("result 0, but the target was touched");
    } else if (result == 1) {
        if (left["target.bin"].content.size() > response.size())
            Finding("more bytes in the file than the server sent");
    } else {
        Finding("result " + std::to_string(result));
    }
    return 0;
}
