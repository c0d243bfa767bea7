#pragma once
// The process and its environment: parameters, environment, the running executable,
// starting another program. Paths are program paths (UTF-8, "\").
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Environment lookup ignoring letter case, as on Windows. On Linux, where "appdata",
// "homedrive" or "homepath" is absent, the Linux equivalent is supplied: $XDG_CONFIG_HOME
// or ~/.config, the empty drive, $HOME (each in program form). Unset gives the empty text.
std::string GetEnv(std::string_view name);

// Splits a command line into tokens: runs of blanks separate tokens (a tab is an ordinary
// character); a token that begins with a double quote runs to the next double quote or
// to the end, without the quotes, and the next token may begin right after it; any other
// token runs to the next blank.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);
// The command line that starts `file` with the parameter text: the file in double quotes
// (unless it begins with one already), then a blank and the parameters when there are any.
std::string CommandLineFor(const std::string& file, const std::string& parameters);

// The process's parameters (after the program's own path) as UTF-8 texts (one that
// is not becomes the empty text); the separators are left as they are. Set once by the entry point
// from its argv.
void SetProgramArguments(int argc, char** argv);
// Parameter `index` (from 0), or the empty text when there are fewer.
std::string ProgramParameter(int index);
// How many parameters there are.
int ProgramParameterCount();

// A parameter that names a file or folder, as a full program path: one relative to the
// current folder is made full, "." and ".." parts are resolved by name, and the host's
// separators become "\". The empty text stays empty.
std::string ParameterPath(const std::string& parameter);

// Full path of the running executable, in program form.
std::string ProgramFile();

// Starting another program: StartHeldProgram (platform/held_program.h), which starts
// exactly the file that was checked.

// True when `file` is a complete program this machine can run: an executable of the running
// program's kind (ELF on Linux, PE32 i386 on Windows) whose headers and contents lie inside
// the file, so that a download cut short is refused too.
bool IsProgramForThisMachine(const std::string& file);

} // namespace host
