#pragma once
// Small helpers shared by the test programs.
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// One name of the shared table tests/data/everyday_names.txt: what it stands for and the
// name itself (UTF-8, "/" between folders).
struct EverydayName {
    std::string what;
    std::string name;
};
// The table, read from the source folder (ZELVANTO_SOURCE_DIR, else beside this file).
std::vector<EverydayName> EverydayNames();

// A fresh folder under $TMPDIR (Linux) or the user's temporary folder (Windows), as a
// host path without a trailing separator, removed with its contents when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& host() const { return host_; }
    // The same folder as a program path ("\" separators, UTF-8).
    std::string program() const;
    // The program path of `relative` ("/" separated) inside the folder.
    std::string program(const std::string& relative) const;
    // `relative` ("/" separated) inside the folder, with the host's separators.
    std::string host(const std::string& relative) const;

  private:
    std::string host_;
};

#ifndef _WIN32
// A FIFO and a bound Unix socket in `folder` (Linux only): files that are no regular
// files, which an open for reading would block on or cannot read. Host paths; the socket
// is closed when the object goes. `ok` is false when either could not be made.
struct SpecialFiles {
    explicit SpecialFiles(const TempDir& folder);
    ~SpecialFiles();
    SpecialFiles(const SpecialFiles&) = delete;
    SpecialFiles& operator=(const SpecialFiles&) = delete;
    std::string fifo;
    std::string socket;
    bool ok = false;

  private:
    int socketHandle_ = -1;
};
#endif

// A host path as the standard library takes it, and back. On Windows host paths are UTF-8
// (which the library would read in the ANSI code page), and an absolute one takes the
// extended form (\\?\), so that paths beyond MAX_PATH are reached too; HostPath drops that
// form again.
std::filesystem::path FsPath(const std::string& hostPath);
std::string HostPath(const std::filesystem::path& path);

// Every path below the folder `hostRoot`, relative and "/" separated; links are listed and
// not followed. Reaches beyond MAX_PATH on Windows.
std::vector<std::string> TreeListing(const std::string& hostRoot);

std::string ReadFile(const std::string& hostPath);
void WriteFile(const std::string& hostPath, const std::string& bytes);
bool Exists(const std::string& hostPath);
// Sets the environment variable `name` to `value`, or removes it when `value` is null.
void SetEnv(const char* name, const char* value);
// Whether this Windows program runs under Wine (false on Linux), for the few cases where
// Wine is shown to differ from Windows.
bool UnderWine();
// Runs a shell command (test peers, Linux only) and returns its exit status.
int Run(const std::string& command);

} // namespace testing_support
