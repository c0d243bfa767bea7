// Starting a held program from its descriptor: a separate process, detached from this
// one, that inherits no open files but the standard streams, in the caller's current
// folder.
#include "platform/held_program.h"
#include "platform/posix/descriptors.h"
#include "platform/process.h"
#include "platform/step_hook.h"
#include "platform/text.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace host {
namespace {

// Adds an execute bit wherever a read bit is set: a downloaded file carries none, and
// the one who may read the program may run it. Through the descriptor: the file changed
// is the one held.
void MakeExecutable(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
    mode_t mode = st.st_mode & 07777;
    fchmod(fd, mode | ((mode & 0444) >> 2));
}

// Runs the program open as `program` with `args` as a grandchild: the intermediate child
// ends at once and is reaped here, so the started program is never left as this process's
// zombie and keeps running after this process ends. A close-on-exec pipe reports a failed exec
// back. Only async-signal-safe calls happen between fork and exec. Returns true when the program
// was executed.
bool Spawn(int program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    long maxFiles = sysconf(_SC_OPEN_MAX);
    if (maxFiles < 0 || maxFiles > 65536) maxFiles = 65536;

    // The child writes into `reportTo` and ends with _exit: no destructor runs there.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    Descriptor reportFrom{ends[0]}, reportTo{ends[1]};
    pid_t middle = fork();
    if (middle < 0) return false;
    if (middle == 0) {
        pid_t child = fork();
        if (child != 0) {
            if (child < 0) {
                int error = errno;
                (void)!write(reportTo.get(), &error, sizeof error);
            }
            _exit(0);
        }
        // Its own session: the started program does not go down with this one's terminal
        // or process group.
        setsid();
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        for (int sig = 1; sig < NSIG; ++sig)
            sigaction(sig, &standard, nullptr);
        // Nothing beyond the standard streams survives the exec, the program's own
        // descriptor included (a program, unlike a script, does not need it afterwards).
        if (close_range(3, ~0u, CLOSE_RANGE_CLOEXEC) != 0) {
            for (long fd = 3; fd < maxFiles; ++fd) {
                int flags = fcntl(int(fd), F_GETFD);
                if (flags >= 0) fcntl(int(fd), F_SETFD, flags | FD_CLOEXEC);
            }
        }
        fexecve(program, argv.data(), environ);
        int error = errno;
        (void)!write(reportTo.get(), &error, sizeof error);
        _exit(127);
    }
    reportTo.reset();
    while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t n;
    do {
        n = read(reportFrom.get(), &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    return n == 0;
}

} // namespace

bool StartHeldProgram(HeldProgram& program, const std::string& parameters) {
    AtStep(steps::kProgramStart, program.path);
    Handle held = std::move(program.handle);
    std::vector<std::string> tokens = SplitCommandLine(CommandLineFor(program.path, parameters));
    int fd = DescriptorOf(held.get());
    if (fd < 0 || tokens.empty() || tokens[0].empty()) return false;

    // The file is a path; the parameters are texts, handed over with their separators as
    // written, so that the receiving copy reads them back as sent.
    std::vector<std::string> args{text::ToHostPath(tokens[0])};
    for (size_t i = 1; i < tokens.size(); ++i)
        args.push_back(tokens[i]);
    MakeExecutable(fd);
    return Spawn(fd, args);
}

} // namespace host
