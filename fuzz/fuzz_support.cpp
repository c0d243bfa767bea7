/*
 * Helpers shared by the fuzz harnesses. A check that fails prints its message and aborts, ending
 * the run at that input. One scratch folder per process is made on first use under TMPDIR (or
 * /tmp), canonicalized, and removed at exit. Files are written and read whole. Folder trees are
 * captured as a Tree that maps each relative path to a node, and two such captures can be
 * compared. Reading and walking first add owner permissions, so read-only files and locked folders
 * can still be read or removed.
 */
#include "fuzz_support.h"

#include "platform/text.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace fuzzing {

// Never returns; the abort makes the harness stop at the first failed check.
void Finding(const std::string& what) {
    std::fprintf(stderr, "\n*** finding: %s\n", what.c_str());
    std::abort();
}

namespace {
// Stays empty until ScratchFolder first creates the folder, which keeps the creation to once per
// process.
std::string& Scratch() {
    static std::string folder;
    return folder;
}
void RemoveScratch() {
    if (!Scratch().empty()) RemoveTree(Scratch());
}
} // namespace

const std::string& ScratchFolder() {
    std::string& folder = Scratch();
    if (folder.empty()) {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/zelvanto-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) Finding("cannot make a scratch folder in " + pattern);
        // Resolving links in the base makes paths built from this folder match the ones a
        // recursive walk yields.
        folder = fs::canonical(pattern).string();
        std::atexit(RemoveScratch);
    }
    return folder;
}

std::string ProgramPath(const std::string& hostPath) {
    std::string out;
    if (!text::ToProgramPath(hostPath, out)) Finding("no program path for " + hostPath);
    return out;
}

void WriteBytes(const std::string& hostPath, const void* data, std::size_t size) {
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    if (!out) Finding("cannot write " + hostPath);
}

std::string ReadBytes(const std::string& hostPath) {
    std::error_code ec;
    // Errors go to `ec` and are ignored, so a file that cannot be made readable simply reads as
    // empty.
    fs::permissions(hostPath, fs::perms::owner_read, fs::perm_options::add, ec);
    std::ifstream in(hostPath, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void RemoveTree(const std::string& hostPath) {
    std::error_code ec;
    // Folders made without write or search permission would keep their contents.
    for (auto it = fs::recursive_directory_iterator(hostPath, ec); !ec && it != fs::end(it);
         it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(hostPath, ec);
}

Tree Picture(const std::string& root, const std::vector<std::string>& skip) {
    Tree tree;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(root, ec))) return tree;
    fs::recursive_directory_iterator it(root, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // Drops root and the separator: root "/s/a" and "/s/a/docs/b.txt" give "docs/b.txt".
        std::string relative = it->path().string().substr(root.size() + 1);
        fs::file_status status = it->symlink_status(ec);
        Node node;
        if (fs::is_symlink(status)) {
            node.kind = Node::Link;
            node.content = fs::read_symlink(it->path(), ec).string();
        } else if (fs::is_directory(status)) {
            node.kind = Node::Folder;
            bool skipped = false;
            for (const std::string& s : skip)
                if (relative == s) skipped = true;
            // A skipped folder stays out of the tree, and the walk does not enter it.
            if (skipped) {
                it.disable_recursion_pending();
                continue;
            }
            // Without this, a folder lacking read or search permission would stop the walk with an
            // error.
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        } else if (fs::is_regular_file(status)) {
            node.kind = Node::File;
            node.content = ReadBytes(it->path().string());
        }
        // Anything that is not a link, folder or regular file keeps a default Node.
        tree[relative] = node;
    }
    // Any error ends the walk early and counts as a finding.
    if (ec) Finding("cannot walk " + root + ": " + ec.message());
    return tree;
}

std::string Differences(const Tree& before, const Tree& after) {
    std::string out;
    for (const auto& [path, node] : before) {
        auto found = after.find(path);
        if (found == after.end())
            out += "gone: " + path + "\n";
        else if (!(found->second == node))
            out += "changed: " + path + "\n";
    }
    // This second pass only reports paths that exist in `after` alone.
    for (const auto& [path, node] : after)
        if (!before.count(path)) out += "new: " + path + "\n";
    return out;
}

} // namespace fuzzing
