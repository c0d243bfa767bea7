#pragma once
// Named steps between two host calls where a change made by someone else could matter
// (a folder swapped for a link after it was checked, a fresh file swapped before its
// attributes). The host layer announces each such step; tests hook in to make that change
// at exactly that moment instead of by luck. The program itself hooks in nothing.
#include <functional>
#include <string>
#include <string_view>

namespace host {

// `step` names the moment, `path` the program path it concerns.
using StepHook = std::function<void(std::string_view step, const std::string& path)>;

// Replaces the hook (none: an empty function).
void SetStepHook(StepHook hook);

// Calls the hook, if any.
void AtStep(std::string_view step, const std::string& path);

// The steps announced.
namespace steps {
// A folder below the destination was made or found and checked, not yet used.
inline constexpr std::string_view kFolderChecked = "folder-checked";
// An extracted file is complete, timed and given its attributes, before its name.
inline constexpr std::string_view kFileWritten = "file-written";
// An extracted file has taken its name.
inline constexpr std::string_view kFilePlaced = "file-placed";
// A held program was checked; its name is about to be compared with the held file.
inline constexpr std::string_view kProgramNameCheck = "program-name-check";
// A held program is about to be started.
inline constexpr std::string_view kProgramStart = "program-start";
} // namespace steps

} // namespace host
