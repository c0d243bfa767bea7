#pragma once
// Shared by the harnesses: a scratch folder per process, file helpers in host form, program
// paths, a picture of a folder tree to compare before and after, and the one way a harness
// reports a finding (an abort, which libFuzzer records with the input that caused it).
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace fuzzing {

// Prints `what` and aborts.
[[noreturn]] void Finding(const std::string& what);

// A folder of this process's own below $TMPDIR (or /tmp), made on first use and removed
// when the process ends normally.
const std::string& ScratchFolder();

// Host path -> program path ("\", UTF-8); every scratch path has one.
std::string ProgramPath(const std::string& hostPath);

void WriteBytes(const std::string& hostPath, const void* data, std::size_t size);
std::string ReadBytes(const std::string& hostPath); // readable even when read-only
void RemoveTree(const std::string& hostPath);       // the folder with all it holds

struct Node {
    enum Kind { File, Folder, Link, Other } kind = Other;
    std::string content; // a file's bytes, or a link's target
    bool operator==(const Node&) const = default;
};
using Tree = std::map<std::string, Node>; // relative path ("a/b") -> node

// Every node below `root` (root itself not included), links not followed, except the
// subtrees whose relative paths are in `skip`.
Tree Picture(const std::string& root, const std::vector<std::string>& skip = {});

// The paths where two pictures differ, one a line; empty when they are the same.
std::string Differences(const Tree& before, const Tree& after);

} // namespace fuzzing
