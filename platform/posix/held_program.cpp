// Held programs on Linux: a descriptor opened without following a link at the name, and
// the name compared with it (device and inode) whenever the name matters again.
#include "platform/held_program.h"
#include "platform/step_hook.h"

#include "platform/posix/descriptors.h"
#include "platform/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {
namespace {

bool Same(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool NameNamesHeld(const HeldProgram& program) {
    struct stat held {
    }, named{};
    int fd = DescriptorOf(program.handle.get());
    return fd >= 0 && fstat(fd, &held) == 0 &&
           lstat(text::ToHostPath(program.path).c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
           Same(held, named);
}

} // namespace

HeldProgram HoldProgram(const std::string& path, bool /*forRemoval: the folder decides*/) {
    HeldProgram program;
    if (path.empty()) return program;
    program.handle.reset(
        HandleOf(OpenRegularFile(text::ToHostPath(path), O_RDONLY | O_NOFOLLOW).release()));
    if (program) program.path = path;
    return program;
}

bool StillNamed(const HeldProgram& program) {
    AtStep(steps::kProgramNameCheck, program.path);
    return NameNamesHeld(program);
}

bool RemoveHeldProgram(HeldProgram& program) {
    // The name is looked at right before it is removed; what stands there in the moment
    // between is whatever someone who may write the folder put there, and theirs to lose.
    bool named = NameNamesHeld(program);
    program.handle.reset();
    return named && unlink(text::ToHostPath(program.path).c_str()) == 0;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    return !a.empty() && !b.empty() && lstat(text::ToHostPath(a).c_str(), &first) == 0 &&
           lstat(text::ToHostPath(b).c_str(), &second) == 0 && Same(first, second);
}

} // namespace host
