// DownloadToFile against a scripted server on 127.0.0.1: exact response bytes, pauses and
// closes go out; the request bytes, the result, the file and the time taken come back.
#include "app/download.h"
#include "built_in_for_tests.h"
#include "platform/net.h"
#include "support/loopback.h"
#include "support/script_server.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>

namespace {

using namespace testing_support;

// Each Target value sets up the file before the call: Absent leaves it missing, Existing and
// ReadOnly write kOldContents first, and MissingFolder puts it inside a folder that is never made.
enum class Target { Absent, Existing, ReadOnly, MissingFolder };
// Peer picks what answers at the URL's port: the script server, a RefusingPort, a FullQueuePort,
// or the script server with sockets stopped through net::Cleanup before the call.
enum class Peer { Script, Refusing, Unanswering, SocketsStopped };

// A port on 127.0.0.1 whose queue of connections is full: the system drops further
// connection requests, so a connection attempt neither succeeds nor fails until the
// caller gives up.
class FullQueuePort {
  public:
    // Listening with a queue length of 0 and then connecting once is what fills the queue, so the
    // filler must connect before any call under test tries the port.
    FullQueuePort() {
        listener_ = testing_support::ListenOnLoopback(0, port_);
        // One connection fills a queue of length 0; it is never accepted.
        filler_ = testing_support::ConnectToLoopback(port_);
    }
    // The filler closes before the listener; both hold kNoSocket if never set.
    ~FullQueuePort() {
        CloseSocket(filler_);
        CloseSocket(listener_);
    }
    std::uint16_t port() const { return port_; }

  private:
    // Both start as kNoSocket and keep that value unless the constructor replaces them.
    Socket listener_ = kNoSocket, filler_ = kNoSocket;
    std::uint16_t port_ = 0;
};

// One row of the parameterized test: the scripted response, the expected return of DownloadToFile,
// the file it should leave, and bounds on how long the call may take.
struct Case {
    const char* name;
    // The steps the ScriptServer plays to the one connection it accepts; an empty script accepts
    // and then sends nothing.
    std::vector<ScriptStep> script = {};
    // DownloadToFile's expected return; 1 means the target now holds `body`, 0 means it is
    // untouched or absent.
    int result = 0;
    std::string body = {}; // the file's contents when the result is 1
    Target target = Target::Absent;
    double maxSeconds = 3; // the call's duration, with room for a loaded machine
    // The least time the call must take, so a case that should run until a limit cannot pass by
    // failing early for another reason.
    double minSeconds = 0;
    // "{port}" stands for the server's port.
    std::string url = "http://127.0.0.1:{port}/update/version.txt";
    bool connects = true; // whether the server must see a request
    // The path and query that must appear in the request line, checked only when `connects` is
    // true.
    std::string requestTarget = "/update/version.txt";
    // The host text expected on the Host line, before ":" and the port.
    std::string hostName = "127.0.0.1";
    // Which listener's port replaces "{port}" in `url`.
    Peer peer = Peer::Script;
    // kVersionTextLimits is the program's own limit; cases that must end quickly take the shorter
    // test copies instead.
    DownloadLimits limits = kVersionTextLimits;
    // The server resets the connection after data. Wine's recv reports that as an orderly
    // end (a plain Winsock client shows it too), where Windows reports WSAECONNRESET.
    bool resetAfterData = false;
};

// Status line shared by the 200 cases; kChunked adds the chunked header and the blank line, so
// chunk text follows it directly.
const std::string kOk = "HTTP/1.1 200 OK\r\n";
const std::string kChunked = kOk + "Transfer-Encoding: chunked\r\n\r\n";
// The old target contents end in CRLF, so a changed line ending would show as a changed file.
const std::string kOldContents = "old contents\r\n";

// Bytes vary with their position, so a dropped, doubled or moved byte changes the file. Each index
// maps to the same letter whatever the size: i = 0 gives 'a', i = 1 gives 'h', and i = 26 gives
// (182 + 1) % 26 = 1, 'b'. That is why Pattern(1000) + Pattern(4000).substr(1000) equals
// Pattern(4000).
std::string Pattern(std::size_t size) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        s[i] = char('a' + (i * 7 + i / 26) % 26);
    return s;
}

// Header lines that fill about `size` bytes.
std::string Filler(std::size_t size) {
    // Each line is "X-Filler-<i>: " plus 60 'f' and CRLF, 74 bytes while i is one digit. The loop
    // stops at the first total at or past `size`, so Filler(200) gives 74, 148, then 222 bytes in
    // three lines.
    std::string lines;
    for (int i = 0; lines.size() < size; ++i)
        lines += "X-Filler-" + std::to_string(i) + ": " + std::string(60, 'f') + "\r\n";
    return lines;
}

// The value goes right after the colon with no blank, so each case controls every character around
// the number, including blanks, signs and lists.
std::string WithLength(const std::string& value) {
    return kOk + "Content-Length:" + value + "\r\n\r\nhello";
}

// `atOnce`, then `trickled` in pieces of `piece` bytes, one every `everyMs`; the server
// would take far longer than any limit to send it all.
std::vector<ScriptStep> Trickle(const std::string& atOnce, const std::string& trickled, int everyMs,
                                std::size_t piece = 1) {
    // `atOnce` goes out without a pause; each later piece waits first. For Trickle("", kResponse5,
    // 300), the 43 bytes go one every 300 ms, about 12.9 s in all, far past the 3 s of
    // kTestVersionTextLimits.
    std::vector<ScriptStep> script{SendBytes(atOnce)};
    // The last piece may be shorter than `piece`; substr clips it to what is left.
    for (std::size_t at = 0; at < trickled.size(); at += piece) {
        script.push_back(PauseMs(everyMs));
        script.push_back(SendBytes(trickled.substr(at, piece)));
    }
    return script;
}

// A whole 43-byte response with a five-byte body, used as the text to trickle.
const std::string kResponse5 = kOk + "Content-Length: 5\r\n\r\nhello";

const std::vector<Case> kCases = {
    // Main paths.
    {.name = "LengthFiveReplacesExistingFile",
     .script = {SendBytes(kOk + "Content-Length: 5\r\n\r\nhello")},
     .result = 1,
     .body = "hello",
     .target = Target::Existing},
    {.name = "LengthNameInOtherCaseWithoutBlank",
     .script = {SendBytes(kOk + "CONTENT-length:5\r\n\r\nhello")},
     .result = 1,
     .body = "hello"},
    {.name = "LengthWithBlanksAround",
     .script = {SendBytes(WithLength(" \t5 "))},
     .result = 1,
     .body = "hello"},
    {.name = "NotFoundKeepsExistingFile",
     .script = {SendBytes("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found")},
     .result = 0,
     .target = Target::Existing},
    {.name = "RedirectWritesItsOwnBody",
     .script = {SendBytes("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1/elsewhere\r\n"
                          "Content-Length: 27\r\n\r\n<html><b>moved</b></html>\r\n")},
     .result = 1,
     .body = "<html><b>moved</b></html>\r\n"},
    {.name = "ChunksArriveWithTheHeaders",
     .script = {SendBytes(kChunked + "4\r\nWiki\r\n3\r\nped\r\n0\r\n\r\n")},
     .result = 1,
     .body = "Wikiped"},
    {.name = "ChunksSplitAcrossReads",
     .script = {SendBytes(kChunked + "4\r\nWi"), PauseMs(200), SendBytes("ki\r\n3"), PauseMs(200),
                SendBytes("\r\nped\r"), PauseMs(200), SendBytes("\n0\r\n\r\n")},
     .result = 1,
     .body = "Wikiped"},
    {.name = "ChunkLargerThanOneRead",
     .script = {SendBytes(kChunked + "bb8\r\n" + Pattern(3000) + "\r\n0\r\n\r\n")},
     .result = 1,
     .body = Pattern(3000)},
    {.name = "LengthBodyOverSeveralReads",
     .script = {SendBytes(kOk + "Content-Length: 5000\r\n\r\n" + Pattern(5000).substr(0, 1500)),
                PauseMs(200), SendBytes(Pattern(5000).substr(1500))},
     .result = 1,
     .body = Pattern(5000)},
    {.name = "CloseDelimitedBodyEndsWithTheConnection",
     // The pause stays below one 100 ms poll, so the one-second wait cannot end the body.
     .script = {SendBytes(kOk + "\r\n" + Pattern(1000)), PauseMs(40),
                SendBytes(Pattern(4000).substr(1000)), CloseNow()},
     .result = 1,
     .body = Pattern(1000) + Pattern(4000).substr(1000),
     .maxSeconds = 1.5},
    {.name = "CloseDelimitedBodyWithShortPausesIsWhole",
     // Pauses that cross the clock's second ticks do not end the body; only the close does.
     .script = {SendBytes(kOk + "\r\nabc"), PauseMs(300), SendBytes("def"), PauseMs(300),
                SendBytes("ghi"), PauseMs(300), CloseNow()},
     .result = 1,
     .body = "abcdefghi"},
    {.name = "LengthZeroGivesEmptyFile",
     .script = {SendBytes(kOk + "Content-Length: 0\r\n\r\n")},
     .result = 1,
     .body = ""},
    {.name = "SlowServerNeverAnswers",
     .script = {},
     .result = 0,
     .maxSeconds = 12,
     .minSeconds = 10},
    {.name = "ServerClosesWithoutAnswer", .script = {CloseNow()}, .result = 0},

    // URLs and connections.
    {.name = "UrlWithoutSchemeSeparator",
     .script = {},
     .result = 0,
     .url = "127.0.0.1:{port}/update/version.txt",
     .connects = false},
    {.name = "UrlWithEmptyHost",
     .script = {},
     .result = 0,
     .url = "http:///update/version.txt",
     .connects = false},
    {.name = "UrlWithPortButNoHost",
     .script = {},
     .result = 0,
     .url = "http://:{port}/update/version.txt",
     .connects = false},
    {.name = "UrlWithPortOutOfRange",
     .script = {},
     .result = 0,
     .url = "http://127.0.0.1:70000/update/version.txt",
     .connects = false},
    {.name = "UrlWithLineBreakInPath",
     .script = {},
     .result = 0,
     .url = "http://127.0.0.1:{port}/a\r\nX-Injected: 1",
     .connects = false},
    {.name = "UrlWithQueryKeepsIt",
     .script = {SendBytes(WithLength("5"))},
     .result = 1,
     .body = "hello",
     .url = "http://127.0.0.1:{port}/update/version.txt?v=3",
     .requestTarget = "/update/version.txt?v=3"},
    {.name = "UrlWithoutPath",
     .script = {SendBytes(WithLength("5"))},
     .result = 1,
     .body = "hello",
     .url = "http://127.0.0.1:{port}",
     .requestTarget = "/"},
    {.name = "HostNameIsResolved",
     .script = {SendBytes(WithLength("5"))},
     .result = 1,
     .body = "hello",
     .url = "http://localhost:{port}/update/version.txt",
     .hostName = "localhost"},
    {.name = "ConnectionRefused",
     .script = {},
     .result = 0,
     .target = Target::Existing,
     .connects = false,
     .peer = Peer::Refusing},
    {.name = "ConnectionNeverMade",
     .script = {},
     .result = 0,
     .target = Target::Existing,
     .maxSeconds = 5,
     .minSeconds = 3,
     .connects = false,
     .peer = Peer::Unanswering,
     .limits = kTestVersionTextLimits},
    {.name = "SocketsNotStarted",
     .script = {SendBytes(WithLength("5"))},
     .result = 0,
     .connects = false,
     .peer = Peer::SocketsStopped},

    // The file: replaced only by a complete body.
    {.name = "ReadOnlyTargetIsKept",
     .script = {SendBytes(WithLength("5"))},
     .result = 0,
     .target = Target::ReadOnly},
    {.name = "TargetFolderMissing",
     .script = {SendBytes(WithLength("5"))},
     .result = 0,
     .target = Target::MissingFolder},
    {.name = "LengthBodyCutShortByClose",
     .script = {SendBytes(kOk + "Content-Length: 10\r\n\r\nhello"), CloseNow()},
     .result = 0,
     .target = Target::Existing},
    {.name = "SlowLengthBodyStalls",
     .script = {SendBytes(kOk + "Content-Length: 10\r\n\r\nhello")},
     .result = 0,
     .target = Target::Existing,
     .maxSeconds = 12,
     .minSeconds = 10},

    // Hostile servers: whatever they trickle, the call ends within its limits (here the
    // test copies' short ones), fails, and leaves the target as it was.
    {.name = "TrickledStatusLine",
     .script = Trickle("", kResponse5, 300),
     .result = 0,
     .target = Target::Existing,
     .maxSeconds = 5,
     .minSeconds = 3,
     .limits = kTestVersionTextLimits},
    {.name = "TrickledHeaders",
     .script = Trickle(kOk, "Content-Length: 5\r\n" + Filler(200) + "\r\nhello", 300),
     .result = 0,
     .target = Target::Existing,
     .maxSeconds = 5,
     .minSeconds = 3,
     .limits = kTestVersionTextLimits},
    {.name = "TrickledBodyWithLength",
     .script = Trickle(kOk + "Content-Length: 100\r\n\r\n", Pattern(100), 300),
     .result = 0,
     .target = Target::Existing,
     .maxSeconds = 4,
     .minSeconds = 2,
     .limits = kTestProgramLimits},
    {.name = "TrickledChunkedBody",
     .script = Trickle(
         kChunked,
         [] {
             // One hundred one-byte chunks of 6 bytes each, 600 bytes in all. Sent 6 bytes every
             // 300 ms, that is one chunk per pause, about 20 bytes a second, far under the 4096
             // B/s floor of kTestProgramLimits. This row's bounds therefore expect it to end after
             // 2 to 4 s.
             std::string chunks;
             for (int i = 0; i < 100; ++i)
                 chunks += "1\r\nx\r\n";
             return chunks;
         }(),
         300, 6),
     .result = 0,
     .target = Target::Existing,
     .maxSeconds = 4,
     .minSeconds = 2,
     .limits = kTestProgramLimits},
    {.name = "PauseInsideCloseDelimitedBody",
     // A pause past the one-second read limit: the body is not whole, the target is kept.
     .script = {SendBytes(kOk + "\r\nabc"), PauseMs(1500), SendBytes("def"), CloseNow()},
     .result = 0,
     .target = Target::Existing,
     .maxSeconds = 2.5,
     .minSeconds = 1},
    {.name = "ClaimedLengthOfTenGigabytes",
     .script = {SendBytes(kOk + "Content-Length: 10737418240\r\n\r\n" + Pattern(3000))},
     .result = 0,
     .target = Target::Existing,
     .limits = kTestProgramLimits},
    {.name = "ChunksBeyondTheBodyLimit",
     .script = {SendBytes(kChunked + "ffffffff\r\n" + Pattern(3000))},
     .result = 0,
     .target = Target::Existing,
     .limits = kTestProgramLimits},
    // The same with the built-in limits, which take their full time.
    {.name = "SlowTrickledStatusLineEndsWithinTwentySeconds",
     .script = Trickle("", kResponse5, 5000),
     .result = 0,
     .target = Target::Existing,
     .maxSeconds = 23,
     .minSeconds = 20},
    {.name = "SlowProgramBelowTheRateFloorFails",
     // 1 KiB a second, a quarter of the floor: fails once the first 30 s have passed.
     .script = Trickle(kOk + "Content-Length: 200000\r\n\r\n", Pattern(200000), 1000, 1024),
     .result = 0,
     .target = Target::Existing,
     .maxSeconds = 34,
     .minSeconds = 30,
     .limits = kProgramLimits},
    {.name = "SlowProgramAtTheRateFloorIsWhole",
     // 6 KiB a second for 36 s, half again the floor: arrives whole.
     .script = Trickle(kOk + "Content-Length: 221184\r\n\r\n", Pattern(221184), 250, 1536),
     .result = 1,
     .body = Pattern(221184),
     .maxSeconds = 45,
     .minSeconds = 30,
     .limits = kProgramLimits},
    {.name = "ChunkedCutBeforeLastChunk",
     .script = {SendBytes(kChunked + "4\r\nWiki\r\n"), CloseNow()},
     .result = 0,
     .target = Target::Existing},
    {.name = "ChunkedCutInsideAChunk",
     .script = {SendBytes(kChunked + "5\r\nab"), CloseNow()},
     .result = 0,
     .target = Target::Existing},
    {.name = "CloseDelimitedBodyEndsWithReset",
     // A reset is no close: the body is not whole.
     .script = {SendBytes(kOk + "\r\nabc"), PauseMs(30), ResetNow()},
     .result = 0,
     .target = Target::Existing,
     .resetAfterData = true},

    // Bounded header parsing.
    {.name = "HeaderBlockOverSeveralReads",
     .script = {SendBytes(kOk + Filler(2000)), PauseMs(200),
                SendBytes(Filler(1500) + "Content-Length: 5\r\n\r\nhello")},
     .result = 1,
     .body = "hello"},
    {.name = "StatusLineLongerThanFirstRead",
     .script = {SendBytes("HTTP/1.1 200 " + std::string(1500, 'x') +
                          "\r\nContent-Length: 5\r\n\r\nhello")},
     .result = 1,
     .body = "hello"},
    {.name = "HeaderBlockOverLimit",
     .script = {SendBytes(kOk + Filler(17 * 1024) + "Content-Length: 5\r\n\r\nhello")},
     .result = 0,
     .target = Target::Existing},
    {.name = "HeaderBlockCutShort",
     .script = {SendBytes(kOk + "Content-Length: 5\r\n"), CloseNow()},
     .result = 0},
    {.name = "LengthWithSign", .script = {SendBytes(WithLength("+5"))}, .result = 0},
    {.name = "LengthWithTrailingText", .script = {SendBytes(WithLength("5x"))}, .result = 0},
    {.name = "LengthAsList", .script = {SendBytes(WithLength("5, 5"))}, .result = 0},
    {.name = "LengthEmpty", .script = {SendBytes(WithLength(" "))}, .result = 0},
    {.name = "LengthOverflows",
     .script = {SendBytes(WithLength("18446744073709551616"))},
     .result = 0},
    {.name = "LengthsInConflict",
     .script = {SendBytes(kOk + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nhello!")},
     .result = 0},

    // Chunked framing.
    {.name = "ChunkSizeOfSixteenDigits",
     .script = {SendBytes(kChunked + "0000000000000004\r\nWiki\r\n0\r\n\r\n")},
     .result = 1,
     .body = "Wiki"},
    {.name = "ChunkSizeOfSeventeenDigits",
     .script = {SendBytes(kChunked + "00000000000000004\r\nWiki\r\n0\r\n\r\n")},
     .result = 0},
    {.name = "ChunkSizeNotHex",
     .script = {SendBytes(kChunked + "zz\r\nWiki\r\n0\r\n\r\n")},
     .result = 0},
    {.name = "ChunkDataWithoutLineEnd",
     .script = {SendBytes(kChunked + "4\r\nWikiX\r\n0\r\n\r\n")},
     .result = 0},
    {.name = "ChunkExtensionsAndTrailersIgnored",
     .script = {SendBytes(kChunked + "4;name=value\r\nWiki\r\n0\r\nExpires: never\r\n")},
     .result = 1,
     .body = "Wiki"},
    {.name = "LengthAndChunkedReadAsChunked",
     .script = {SendBytes(kOk + "Content-Length: 100\r\nTransfer-Encoding: Chunked\r\n\r\n"
                                "4\r\nWiki\r\n3\r\nped\r\n0\r\n\r\n")},
     .result = 1,
     .body = "Wikiped"},

    // Lines ended by LF alone.
    {.name = "LengthWithBareLineFeeds",
     .script = {SendBytes("HTTP/1.1 200 OK\nContent-Length: 5\n\nhello")},
     .result = 1,
     .body = "hello"},
    {.name = "ChunksWithBareLineFeeds",
     .script = {SendBytes("HTTP/1.1 200 OK\ntransfer-encoding: chunked\n\n4\nWiki\n3\nped\n0\n\n")},
     .result = 1,
     .body = "Wikiped"},
};

// Failure messages name the case rather than dumping its bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// Each case gets a fresh TempDir, so the directory listing in Fetch sees only what this call left.
class DownloadTest : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override { net::Startup(); }
    // This starts sockets again rather than stopping them, so a SocketsStopped case, which called
    // net::Cleanup, does not leave later cases without sockets.
    void TearDown() override { net::Startup(); }
    TempDir dir_;
};

// Every match is replaced, and a URL without "{port}" comes back unchanged, as the out-of-range
// and empty-host rows need.
std::string Replace(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at; (at = text.find(what)) != std::string::npos;)
        text.replace(at, what.size(), with);
    return text;
}

TEST_P(DownloadTest, Fetch) {
    const Case& c = GetParam();
    // A reset after data reads as an orderly end under Wine, which would make the body look whole
    // there.
    if (c.resetAfterData && UnderWine())
        GTEST_SKIP() << "Wine's recv takes a reset after data for an orderly end";
    // The script server is made for every case, even when another peer is chosen, so its
    // accepted() can prove that nothing reached it.
    ScriptServer server(c.script);
    RefusingPort refusing;
    // Only the Unanswering case builds a FullQueuePort; an optional avoids filling a queue for the
    // other cases.
    std::optional<FullQueuePort> unanswering;
    if (c.peer == Peer::Unanswering) unanswering.emplace();
    // Cases using the script server with Peer::Script or SocketsStopped take server.port().
    std::string port = std::to_string(c.peer == Peer::Refusing      ? refusing.port()
                                      : c.peer == Peer::Unanswering ? unanswering->port()
                                                                    : server.port());

    // The program gets the path with a backslash as its folder separator while the host check uses
    // a slash; both name the same file under the TempDir.
    std::string name = c.target == Target::MissingFolder ? "missing\\target.bin" : "target.bin";
    std::string hostTarget =
        dir_.host(c.target == Target::MissingFolder ? "missing/target.bin" : "target.bin");
    // Existing and ReadOnly both start from kOldContents; a failing call must leave exactly those
    // bytes.
    bool existed = c.target == Target::Existing || c.target == Target::ReadOnly;
    if (existed) WriteFile(hostTarget, kOldContents);
    // Only read bits are kept, so replacing the file must fail and the old contents must remain.
    if (c.target == Target::ReadOnly)
        std::filesystem::permissions(hostTarget, std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::group_read |
                                                     std::filesystem::perms::others_read);
    // Sockets stop after the servers are listening, so only the call under test runs without them.
    if (c.peer == Peer::SocketsStopped) net::Cleanup();

    // The steady clock is used so a change of the wall clock cannot shift the measured duration.
    auto start = std::chrono::steady_clock::now();
    int result = DownloadToFile(Replace(c.url, "{port}", port), dir_.program(name), c.limits);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    EXPECT_EQ(result, c.result);
    // A result of 1 must leave `body` exactly; a failure keeps the old file or, when none existed,
    // creates none.
    if (c.result == 1)
        EXPECT_EQ(ReadFile(hostTarget), c.body);
    else if (existed)
        EXPECT_EQ(ReadFile(hostTarget), kOldContents);
    else
        EXPECT_FALSE(Exists(hostTarget));
    // No temporary file is left beside the target.
    for (auto& entry : std::filesystem::directory_iterator(dir_.host()))
        EXPECT_EQ(entry.path().filename(), "target.bin") << entry.path();
    // Both bounds hold for every case; the defaults of 3 s and 0 s cover the cases with no time
    // limit of their own.
    EXPECT_LE(seconds, c.maxSeconds);
    EXPECT_GE(seconds, c.minSeconds);

    // The whole request is compared byte for byte, including header order, the Host port and
    // Connection: close.
    if (c.connects) {
        EXPECT_EQ(server.request(), "GET " + c.requestTarget +
                                        " HTTP/1.1\r\nAccept: */*\r\nHost: " + c.hostName + ":" +
                                        port + "\r\nConnection: close\r\n\r\n");
    } else {
        // A URL rejected before connecting, or a connection to another peer, must never reach the
        // script server.
        EXPECT_FALSE(server.accepted());
    }
}

// Test names come from each case's `name`, which must therefore be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Download, DownloadTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// The Host line names the port only when it is not the default one; a server on port 80
// is out of a test's reach, so these go by the request text alone.
struct RequestCase {
    // A label that becomes the test's name.
    const char* name;
    // The URL handed to SplitUrl.
    const char* url;
    // The exact request text RequestText must build from the split URL.
    const char* request;
};

// A port of 80, an empty port, or none at all leave the port off the Host line; any other port
// stays on it. A colon in the path stays in the path.
const RequestCase kRequestCases[] = {
    {"BuiltInForm", "http://updates.zelvanto.example/programs/Zelvanto.exe",
     "GET /programs/Zelvanto.exe HTTP/1.1\r\nAccept: */*\r\n"
     "Host: updates.zelvanto.example\r\nConnection: close\r\n\r\n"},
    {"DefaultPortNamed", "http://example.test:80/a",
     "GET /a HTTP/1.1\r\nAccept: */*\r\nHost: example.test\r\nConnection: close\r\n\r\n"},
    {"EmptyPort", "http://example.test:/a",
     "GET /a HTTP/1.1\r\nAccept: */*\r\nHost: example.test\r\nConnection: close\r\n\r\n"},
    {"OtherPort", "http://example.test:8080/a:b/c",
     "GET /a:b/c HTTP/1.1\r\nAccept: */*\r\nHost: example.test:8080\r\nConnection: close\r\n\r\n"},
};

void PrintTo(const RequestCase& c, std::ostream* out) {
    *out << c.name;
}

// These cases need no sockets or files, only SplitUrl and RequestText.
class DownloadRequestTest : public ::testing::TestWithParam<RequestCase> {};

// SplitUrl must succeed before the text is compared; ASSERT stops the case if it fails, so
// RequestText never sees unfilled parts.
TEST_P(DownloadRequestTest, Text) {
    UrlParts parts;
    ASSERT_TRUE(SplitUrl(GetParam().url, parts));
    EXPECT_EQ(RequestText(parts), GetParam().request);
}

// Named by each row's `name`, as for DownloadTest.
INSTANTIATE_TEST_SUITE_P(Download, DownloadRequestTest, ::testing::ValuesIn(kRequestCases),
                         [](const ::testing::TestParamInfo<RequestCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
