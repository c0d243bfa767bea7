// What both hosts share of held programs: the tests' hook.
#include "platform/held_program.h"

namespace host {
namespace {
std::function<void(const char*)>& Hook() {
    static std::function<void(const char*)> hook;
    return hook;
}
} // namespace

void SetHeldProgramHookForTests(std::function<void(const char* call)> hook) {
    Hook() = std::move(hook);
}

void RunHeldProgramHook(const char* call) {
    if (Hook()) Hook()(call);
}

} // namespace host
