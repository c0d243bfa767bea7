// The resources of resources/zelvanto.rc as Windows finds them in a program that links
// zel_windows_resources (this test program does): icon group 1 with its 32 x 32 image of
// 256 colours, and the manifest that makes Windows load version 6 of the common controls.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// The bytes of resource `id` of `type` in this program; empty when there is none.
std::string_view Resource(LPCSTR type, WORD id) {
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(id), type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(nullptr, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return {};
    return {static_cast<const char*>(bytes), SizeofResource(nullptr, found)};
}

template <typename T> T Little(std::string_view bytes, std::size_t at) {
    T value{};
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// One member of an icon group (RT_GROUP_ICON): the image's size and colours as the group
// announces them, and the id of its RT_ICON resource.
struct GroupMember {
    int width = 0, height = 0, colourCount = 0, planes = 0, bitCount = 0;
    std::uint32_t bytes = 0;
    WORD id = 0;
};

TEST(WindowsResources, IconGroupOneHoldsA32x32ImageOf256Colours) {
    const std::string_view group = Resource(RT_GROUP_ICON, 1);
    // The group's header (reserved, type 1 for icons, count), then 14 bytes per member.
    ASSERT_GE(group.size(), 6u);
    EXPECT_EQ(Little<WORD>(group, 2), 1);
    const WORD count = Little<WORD>(group, 4);
    ASSERT_EQ(group.size(), 6u + 14u * count);
    ASSERT_EQ(count, 1);
    GroupMember m;
    m.width = static_cast<unsigned char>(group[6]);
    m.height = static_cast<unsigned char>(group[7]);
    m.colourCount = static_cast<unsigned char>(group[8]); // 0: 256 colours or more
    m.planes = Little<WORD>(group, 10);
    m.bitCount = Little<WORD>(group, 12);
    m.bytes = Little<DWORD>(group, 14);
    m.id = Little<WORD>(group, 18);
    EXPECT_EQ(m.width, 32);
    EXPECT_EQ(m.height, 32);
    EXPECT_EQ(m.colourCount, 0);
    EXPECT_EQ(m.planes, 1);
    EXPECT_EQ(m.bitCount, 8);

    // The image itself: a bitmap of 32 x 32 pixels (twice the height: colours, then the
    // mask) at 8 bits per pixel with a palette of 256 colours.
    const std::string_view image = Resource(RT_ICON, m.id);
    ASSERT_EQ(image.size(), m.bytes);
    ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER));
    const auto header = Little<BITMAPINFOHEADER>(image, 0);
    EXPECT_EQ(header.biWidth, 32);
    EXPECT_EQ(header.biHeight, 64);
    EXPECT_EQ(header.biBitCount, 8);
    EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
    EXPECT_EQ(header.biClrUsed, 256u);
    // Header, palette, 32 rows of 32 colour bytes, 32 mask rows of 4 bytes.
    EXPECT_EQ(image.size(), header.biSize + 256u * 4 + 32u * 32 + 32u * 4);

    // Windows' own reading: the member it picks for 32 x 32, and the icon it makes.
    EXPECT_EQ(LookupIconIdFromDirectoryEx(reinterpret_cast<PBYTE>(const_cast<char*>(group.data())),
                                          TRUE, 32, 32, 0),
              m.id);
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1));
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    EXPECT_TRUE(info.fIcon);
    BITMAP colours{};
    ASSERT_EQ(GetObjectA(info.hbmColor, sizeof colours, &colours), int(sizeof colours));
    EXPECT_EQ(colours.bmWidth, 32);
    EXPECT_EQ(colours.bmHeight, 32);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
}

// The value of `attribute` in the first element named `element` at or after `from` in
// `xml`; empty when there is none. Enough for the manifest, whose attributes are quoted
// with '"'.
std::string Attribute(std::string_view xml, std::size_t from, std::string_view element,
                      std::string_view attribute) {
    const std::size_t start = xml.find("<" + std::string(element), from);
    if (start == std::string_view::npos) return {};
    const std::string_view tag = xml.substr(start, xml.find('>', start) - start);
    const std::string key = std::string(attribute) + "=\"";
    for (std::size_t at = tag.find(key); at != std::string_view::npos; at = tag.find(key, at + 1)) {
        if (!std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
        const std::size_t value = at + key.size();
        return std::string(tag.substr(value, tag.find('"', value) - value));
    }
    return {};
}

TEST(WindowsResources, TheManifestAsksForCommonControls6) {
    // RT_MANIFEST, id 1 (CREATEPROCESS_MANIFEST_RESOURCE_ID): the one read at process start.
    const std::string_view manifest = Resource(RT_MANIFEST, 1);
    ASSERT_FALSE(manifest.empty());
    const std::size_t dependency = manifest.find("<dependentAssembly>");
    ASSERT_NE(dependency, std::string_view::npos);
    EXPECT_EQ(Attribute(manifest, dependency, "assemblyIdentity", "type"), "win32");
    EXPECT_EQ(Attribute(manifest, dependency, "assemblyIdentity", "name"),
              "Microsoft.Windows.Common-Controls");
    EXPECT_EQ(Attribute(manifest, dependency, "assemblyIdentity", "version"), "6.0.0.0");
    EXPECT_EQ(Attribute(manifest, dependency, "assemblyIdentity", "processorArchitecture"), "x86");
    EXPECT_EQ(Attribute(manifest, dependency, "assemblyIdentity", "publicKeyToken"),
              "6595b64144ccf1df");
    EXPECT_EQ(Attribute(manifest, dependency, "assemblyIdentity", "language"), "*");
}

// Windows read the manifest when it started this process: comctl32 comes from the
// side-by-side store, in the version 6 assembly, not from the system folder.
TEST(WindowsResources, WindowsLoadsCommonControls6ForTheProgram) {
    HMODULE comctl = LoadLibraryA("comctl32.dll");
    ASSERT_NE(comctl, nullptr);
    char path[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameA(comctl, path, MAX_PATH), 0u);
    std::string lower(path);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    EXPECT_NE(lower.find("\\winsxs\\x86_microsoft.windows.common-controls_6595b64144ccf1df_6.0."),
              std::string::npos)
        << path;
    FreeLibrary(comctl);
}

// The manifest also declares UTF-8 as the program's code page, which Windows (from 10 1903)
// and Wine make the ANSI code page of the process: whatever of the system still speaks
// the ANSI code page speaks UTF-8, the program's own text.
TEST(WindowsResources, TheProgramsCodePageIsUtf8) {
    const std::string_view manifest = Resource(RT_MANIFEST, 1);
    EXPECT_NE(manifest.find(">UTF-8</activeCodePage>"), std::string_view::npos);
    EXPECT_EQ(GetACP(), UINT(CP_UTF8));
    const char utf8[] = "Łódź";
    wchar_t wide[8] = {};
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, utf8, -1, wide, 8), 5);
    EXPECT_EQ(std::wstring(wide), L"\u0141\u00F3d\u017A");
}

} // namespace
