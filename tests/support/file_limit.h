#pragma once
// Linux only (setrlimit). A full disk made deterministic: while a FileSizeLimit lives, this process
// cannot make a file larger than the given size. A write past it fails (EFBIG, or a short write),
// as on a full disk, instead of raising SIGXFSZ, which is ignored meanwhile. Needs no root.
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace testing_support {

class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*previous_)(int) = SIG_DFL;
};

// Ends the process with SIGALRM when the guarded code blocks for longer than `seconds`:
// a test of something that must not block bounds its own wait with it.
class BlockingGuard {
  public:
    explicit BlockingGuard(unsigned seconds) { alarm(seconds); }
    ~BlockingGuard() { alarm(0); }
    BlockingGuard(const BlockingGuard&) = delete;
    BlockingGuard& operator=(const BlockingGuard&) = delete;
};

} // namespace testing_support
