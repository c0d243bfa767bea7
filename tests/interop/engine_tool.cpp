// The engine from the command line, for tests/interop/test_interop.py: packs files into a
// zip archive and extracts one with the calls the program's Packen and Entpacken tabs make
// (ui/pack.cpp, ui/unpack.cpp), so that zip tools on Linux can check what the Windows
// engine writes and give it their own archives to read.
//
//   engine_tool pack ARCHIVE PASSWORD FILE...   each FILE as given, folders included (run
//                                               it in the folder the names are relative to)
//   engine_tool extract ARCHIVE PASSWORD FOLDER
//
// An empty PASSWORD means none. ZELVANTO_TEST_NOW, when set, is the instant (seconds since
// 1970) that the host's conversions with the bias in force now take for now. Paths are program
// paths: on Windows the command line's own (UTF-16, read as the program reads its parameters, into
// UTF-8 with "\"); elsewhere host paths, converted as the program converts them. pack exits with 0
// when every file went into an archive written whole; extract prints how many files it wrote and
// the reasons it gave for the others, and exits with 0 when the archive opened.
#include "archive/archive.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int Quiet(const std::string&, float) {
    return 0;
}

bool ProgramPath(const std::string& argument, std::string& out) {
#ifdef _WIN32
    out = argument;
    return true;
#else
    return text::ToProgramPath(argument, out);
#endif
}

int Usage() {
    std::fprintf(stderr, "usage: engine_tool pack ARCHIVE PASSWORD FILE...\n"
                         "       engine_tool extract ARCHIVE PASSWORD FOLDER\n");
    return 2;
}

int Pack(const std::string& archive, const std::vector<std::string>& files) {
    if (ArchiveCreate(archive, 0) == 0) {
        std::fprintf(stderr, "the archive cannot be created\n");
        return 1;
    }
    ArchiveSetCompressProgress(Quiet);
    int refused = 0;
    for (const std::string& file : files) {
        if (int result = ArchiveAddFile(file, 1); result != ARCHIVE_OK) {
            std::fprintf(stderr, "not packed (%d): %s\n", result, file.c_str());
            ++refused;
        }
    }
    ArchiveClose(std::string());
    if (int closed = ArchiveLastCloseResult(); closed != ARCHIVE_OK) {
        std::fprintf(stderr, "the archive was not written (%d)\n", closed);
        return 1;
    }
    return refused == 0 ? 0 : 1;
}

int Extract(const std::string& archive, std::string folder) {
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    ArchiveSetExtractProgress(Quiet);
    const int written = ArchiveExtract(archive, "*.*", folder, 1);
    const ArchiveExtractReport& r = ArchiveLastExtractReport();
    std::printf("written %d opened %d unsafeName %d wrongPassword %d damagedData %d "
                "unsupported %d cannotCreate %d\n",
                written, r.opened, r.unsafeName, r.wrongPassword, r.damagedData, r.unsupported,
                r.cannotCreate);
    return r.opened ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) return Usage();
    host::SetProgramArguments(argc, argv);
    const int count = host::ProgramParameterCount();
    const std::string command = host::ProgramParameter(0);
    std::string archive;
    std::vector<std::string> rest(static_cast<std::size_t>(count - 3));
    bool convertible = ProgramPath(host::ProgramParameter(1), archive);
    for (int i = 3; i < count; ++i)
        convertible = convertible && ProgramPath(host::ProgramParameter(i), rest[i - 3]);
    if (!convertible) {
        std::fprintf(stderr, "a path has no program form\n");
        return 2;
    }
    if (const char* now = std::getenv("ZELVANTO_TEST_NOW")) {
        const std::int64_t seconds = std::strtoll(now, nullptr, 10);
        host::SetNowForTests(&seconds);
    }
    ArchiveInit();
    ArchiveSetPassword(host::ProgramParameter(2));
    if (command == "pack") return Pack(archive, rest);
    if (command == "extract" && rest.size() == 1) return Extract(archive, rest[0]);
    return Usage();
}
