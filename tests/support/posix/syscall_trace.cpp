/*
 * Records this process's system calls by attaching strace to its own pid, then checks the log. The
 * constructor starts strace and waits for the attach, and Stop ends it and returns the log's
 * lines. DurablePlacement then uses FindCall, FileIn and Succeeded to check that data were
 * written, flushed and named, and that their folder was flushed, in that order.
 */
#include "support/syscall_trace.h"
#include "support/test_support.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace testing_support {
namespace {

// Whether a tracer is attached to this process (TracerPid in /proc/self/status).
bool Traced() {
    std::ifstream status("/proc/self/status");
    std::string line;
    // "TracerPid:" is ten characters; stoi skips the spaces after it, and any nonzero pid means a
    // tracer is attached.
    while (std::getline(status, line))
        if (line.rfind("TracerPid:", 0) == 0) return std::stoi(line.substr(10)) != 0;
    return false;
}

} // namespace

SyscallTrace::SyscallTrace(const std::string& logHostPath, const std::string& calls)
    : log_(logHostPath) {
    const std::string self = std::to_string(getpid());
    const std::string trace = "trace=" + calls;
    // -y shows each descriptor's path, as FileIn expects; -o sends the trace to the log file; -p
    // attaches to the running process.
    const char* argv[] = {"strace", "-qq",        "-y", "-e",         trace.c_str(),
                          "-o",     log_.c_str(), "-p", self.c_str(), nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, "strace", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return;
    pid_ = pid;
    // Generous: strace attaches in milliseconds.
    for (int i = 0; i < 3000 && !Traced(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The wait above polls every 10 ms for up to 3000 rounds, about 30 seconds; attached_ records
    // whether the tracer arrived.
    attached_ = Traced();
}

std::vector<std::string> SyscallTrace::Stop() {
    if (pid_ > 0) {
        kill(pid_, SIGINT); // strace detaches and ends
        int status = 0;
        waitpid(pid_, &status, 0);
        // Cleared so the destructor's Stop neither signals nor waits again; it still rereads the
        // log.
        pid_ = -1;
    }
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

SyscallTrace::~SyscallTrace() {
    Stop();
}

int FindCall(const std::vector<std::string>& lines, const std::vector<std::string>& calls,
             const std::string& text, int from) {
    // Index of the first line from from onward that begins with one of calls and contains text, or
    // -1; a negative from starts at 0.
    for (int i = std::max(from, 0); i < int(lines.size()); ++i)
        for (const std::string& call : calls)
            if (lines[i].rfind(call, 0) == 0 && lines[i].find(text) != std::string::npos) return i;
    return -1;
}

namespace {

// The file behind the first descriptor of a call such as "fsync(5</path>)" (strace -y),
// or the empty text. The path, not the number: the file may be written through one
// descriptor and flushed through another.
std::string FileIn(const std::string& line) {
    std::size_t open = line.find('(');
    if (open == std::string::npos) return std::string();
    // In "fsync(5</tmp/a>) = 0" the digits after '(' are skipped, start lands on '<' and the
    // result is "/tmp/a"; no digits, or no '<', gives the empty text.
    std::size_t start = line.find_first_not_of("0123456789", open + 1);
    if (start == open + 1 || start == std::string::npos || line[start] != '<') return std::string();
    std::size_t end = line.find('>', start);
    return end == std::string::npos ? std::string() : line.substr(start + 1, end - start - 1);
}

bool Succeeded(const std::string& line) {
    return line.size() >= 4 && line.compare(line.size() - 4, 4, " = 0") == 0;
}

} // namespace

std::string DurablePlacement(const std::vector<std::string>& lines, const std::string& hostTarget) {
    const std::vector<std::string> naming = {"link(", "linkat(", "rename(", "renameat(",
                                             "renameat2("};
    int named = -1;
    // Steps past each failed naming, so the first successful link or rename to the quoted target
    // is the one chosen.
    for (int at = 0; (at = FindCall(lines, naming, "\"" + hostTarget + "\"", at)) >= 0; ++at)
        if (Succeeded(lines[at])) {
            named = at;
            break;
        }
    if (named < 0) return "the file never took the name " + hostTarget;
    int written = -1;
    // Walks back to the last write of any kind before the naming; that write's file is the one
    // that must be flushed.
    for (int i = named - 1; i >= 0 && written < 0; --i)
        if (lines[i].rfind("write(", 0) == 0 || lines[i].rfind("writev(", 0) == 0 ||
            lines[i].rfind("pwrite64(", 0) == 0)
            written = i;
    if (written < 0) return "no write before the name was taken";
    const std::string file = FileIn(lines[written]);
    bool flushed = false;
    for (int i = written + 1; i < named && !flushed; ++i)
        flushed = (lines[i].rfind("fsync(", 0) == 0 || lines[i].rfind("fdatasync(", 0) == 0) &&
                  !file.empty() && FileIn(lines[i]) == file && Succeeded(lines[i]);
    if (!flushed) return "the data were not flushed between the last write and the naming";
    // For "/d/sub/target" the folder is "/d/sub"; the first fsync of it after the naming must
    // succeed, and the empty result means every step held.
    const std::string folder = hostTarget.substr(0, hostTarget.find_last_of('/'));
    int synced = FindCall(lines, {"fsync("}, "<" + folder + ">)", named + 1);
    if (synced < 0 || !Succeeded(lines[synced]))
        return "the folder " + folder + " was not flushed after the naming";
    return std::string();
}

} // namespace testing_support
