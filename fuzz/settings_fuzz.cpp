// The settings file on arbitrary bytes: opened, changed by the program's one write, and
// closed, it must read back to the same entries (and the same UTF-8 flag), and writing
// that file once more must give the same bytes.
#include "fuzz_support.h"

#include "app/settings.h"

#include <cstdint>
#include <string>

namespace {

std::string Describe(const SettingsFile& s) {
    std::string out = s.utf8 ? "utf8\n" : "plain\n";
    for (const SettingsEntry& e : s.entries) {
        if ((e.name + e.value).find_first_of("\r\n") != std::string::npos)
            fuzzing::Finding("a line end inside an entry");
        out += std::to_string(int(e.kind)) + "[" + e.name + "][" + e.value + "]\n";
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string host = fuzzing::ScratchFolder() + "/settings.prefs";
    static const std::string name = fuzzing::ProgramPath(host);
    fuzzing::WriteBytes(host, data, size);

    if (!OpenSettings(name)) fuzzing::Finding("a plain file did not open");
    WriteSettingNumber("Version", 3);
    const std::string entries = Describe(Settings());
    CloseSettings();
    const std::string written = fuzzing::ReadBytes(host);

    if (!OpenSettings(name)) fuzzing::Finding("the written file did not open");
    const std::string reread = Describe(Settings());
    if (reread != entries) fuzzing::Finding("written as\n" + entries + "read back as\n" + reread);
    WriteSettingNumber("Version", 3);
    CloseSettings();
    if (fuzzing::ReadBytes(host) != written) fuzzing::Finding("writing again changed bytes");
    return 0;
}
