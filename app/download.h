#pragma once
#include <cstdint>
#include <string>

// How long one download may wait, each wait on its own and the whole call together, and
// how many body bytes it takes. Times are measured in real time on a monotonic clock, so
// a limit of 1000 ms lasts at least one second.
struct DownloadLimits {
    int readMs = 10000;     // each read: the first one, bodies with a length, chunked bodies
    int closeReadMs = 1000; // each read of a body that the connection's end delimits
    int sendMs = 10000;     // sending the whole request
    int totalMs = 20000;    // the whole call, connection included (not name resolution)
    // The rate floor: the call fails as soon as fewer than floorBytesPerSecond x
    // floorWindowMs / 1000 bytes arrived within the last floorWindowMs, once that much
    // time has passed. 0 means no floor.
    std::uint32_t floorBytesPerSecond = 0;
    int floorWindowMs = 30000;
    std::uint64_t maxBodyBytes = 1000000000; // a longer body (or announced length) fails
};

// The version text: a short file, so the whole exchange ends within 20 seconds.
constexpr DownloadLimits kVersionTextLimits{};
// The program file: no longer than 10 minutes in all, and never below the floor of
// 4 KiB/s on average over any 30 seconds (a server that slower is treated as stalled).
constexpr DownloadLimits kProgramLimits{
    .totalMs = 10 * 60 * 1000, .floorBytesPerSecond = 4096, .floorWindowMs = 30000};

// Fetches `url` with one HTTP/1.1 GET over a new connection and writes the body to
// `path`. Returns 1 when the response was accepted and the whole body is in the file,
// else 0, in which case the file at `path` is exactly as it was before the call. A body
// is whole when its announced length or its last chunk has arrived, or, without either,
// when the server has closed the connection; any limit passing first makes the call fail.
int DownloadToFile(const std::string& url, const std::string& path, const DownloadLimits& limits);

// The parts DownloadToFile takes from a URL of the form scheme "://" host [":" port]
// ["/" path]. The path is everything after the first "/" behind the "://", a query part
// included; it may be empty.
struct UrlParts {
    std::string host;
    std::uint16_t port = 80;
    std::string path;
};

// False when the URL has no "://", an empty host, a port that is not a number from 1 to
// 65535, or a blank or control byte in host or path (it would break the request's lines).
bool SplitUrl(const std::string& url, UrlParts& parts);

// The request DownloadToFile sends for these parts, byte for byte; the Host line carries
// the port only when it is not 80.
std::string RequestText(const UrlParts& parts);
