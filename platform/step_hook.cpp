/*
 * Keeps one process-wide hook in a function-local static, replaced by SetStepHook; AtStep calls it
 * only when it is not empty.
 */
#include "platform/step_hook.h"

#include <utility>

namespace host {
namespace {
StepHook& Hook() {
    static StepHook hook;
    return hook;
}
} // namespace

void SetStepHook(StepHook hook) {
    Hook() = std::move(hook);
}

void AtStep(std::string_view step, const std::string& path) {
    if (Hook()) Hook()(step, path);
}

} // namespace host
