#pragma once
// Linux only: the system calls this process makes while a SyscallTrace lives, recorded by
// strace attached to the process, with every descriptor shown with its path (strace -y).
// For tests of what reaches the kernel in which order (a flush before a rename).
#include <string>
#include <vector>

namespace testing_support {

class SyscallTrace {
  public:
    // Attaches strace to this process for the calls named in `calls` (strace's -e trace=
    // list), writing to `logHostPath`; waits until it is attached.
    SyscallTrace(const std::string& logHostPath, const std::string& calls);
    ~SyscallTrace();
    SyscallTrace(const SyscallTrace&) = delete;
    SyscallTrace& operator=(const SyscallTrace&) = delete;

    bool attached() const { return attached_; }
    // Detaches and returns the recorded lines.
    std::vector<std::string> Stop();

  private:
    std::string log_;
    int pid_ = -1;
    bool attached_ = false;
};

// The index of the first line at or after `from` that starts with one of `calls` (each
// given with its opening parenthesis, "fsync(") and contains `text`; -1 when none does.
int FindCall(const std::vector<std::string>& lines, const std::vector<std::string>& calls,
             const std::string& text, int from = 0);

// Checks that `lines` (a trace with "write,writev,pwrite64,fsync,fdatasync,link,linkat,rename,
// renameat,renameat2") show a file taking the name `hostTarget` durably: the last write
// before it took the name went to a descriptor that was flushed after that write and
// before the name was taken, and the target's folder was flushed after. Returns what is
// missing, or the empty text.
std::string DurablePlacement(const std::vector<std::string>& lines, const std::string& hostTarget);

// The calls DurablePlacement needs.
inline const char* const kPlacementCalls =
    "write,writev,pwrite64,fsync,fdatasync,link,linkat,rename,renameat,renameat2";

} // namespace testing_support
