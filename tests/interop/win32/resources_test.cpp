// The resources of resources/zelvanto.rc as Windows finds them in a program that links
// zel_windows_resources (this test program does): icon group 1 with its images of 16, 24,
// 32, 48 and 256 pixels, the manifest (common controls 6, supported Windows versions, DPI
// awareness, long paths) and the version resource in German and language-neutral.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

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

TEST(WindowsResources, IconGroupOneHoldsEverySizeWindowsShows) {
    const std::string_view group = Resource(RT_GROUP_ICON, 1);
    // The group's header (reserved, type 1 for icons, count), then 14 bytes per member.
    ASSERT_GE(group.size(), 6u);
    EXPECT_EQ(Little<WORD>(group, 2), 1);
    const WORD count = Little<WORD>(group, 4);
    ASSERT_EQ(group.size(), 6u + 14u * count);
    const int sizes[] = {16, 24, 32, 48, 256};
    ASSERT_EQ(count, std::size(sizes));
    for (WORD i = 0; i < count; ++i) {
        const std::size_t at = 6 + 14u * i;
        const int size = sizes[i];
        SCOPED_TRACE(size);
        GroupMember m;
        m.width = static_cast<unsigned char>(group[at]);
        m.height = static_cast<unsigned char>(group[at + 1]);
        m.colourCount = static_cast<unsigned char>(group[at + 2]); // 0: 256 colours or more
        m.planes = Little<WORD>(group, at + 4);
        m.bitCount = Little<WORD>(group, at + 6);
        m.bytes = Little<DWORD>(group, at + 8);
        m.id = Little<WORD>(group, at + 12);
        EXPECT_EQ(m.width, size % 256); // 0 stands for 256
        EXPECT_EQ(m.height, size % 256);
        EXPECT_EQ(m.colourCount, 0);
        EXPECT_EQ(m.planes, 1);
        const std::string_view image = Resource(RT_ICON, m.id);
        ASSERT_EQ(image.size(), m.bytes);
        if (size == 256) {
            // The large image is a PNG of 256 x 256 (its IHDR's width and height, big-endian).
            EXPECT_EQ(m.bitCount, 32);
            ASSERT_GE(image.size(), 24u);
            EXPECT_EQ(image.substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8));
            EXPECT_EQ(image.substr(12, 4), "IHDR");
            EXPECT_EQ(image.substr(16, 8), std::string_view("\0\0\1\0\0\0\1\0", 8));
        } else {
            // A bitmap (twice the height: colours, then the mask) at 8 bits per pixel with
            // a palette of 256 colours: header, palette, rows of colour bytes and mask rows,
            // each padded to 4 bytes.
            EXPECT_EQ(m.bitCount, 8);
            ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER));
            const auto header = Little<BITMAPINFOHEADER>(image, 0);
            EXPECT_EQ(header.biWidth, size);
            EXPECT_EQ(header.biHeight, 2 * size);
            EXPECT_EQ(header.biBitCount, 8);
            EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
            EXPECT_EQ(header.biClrUsed, 256u);
            const std::size_t row = (size + 3) / 4 * 4, maskRow = (size + 31) / 32 * 4;
            EXPECT_EQ(image.size(), header.biSize + 256u * 4 + size * row + size * maskRow);
        }

        // Windows' own reading: the member it picks for this size, and the icon it makes.
        EXPECT_EQ(
            LookupIconIdFromDirectoryEx(reinterpret_cast<PBYTE>(const_cast<char*>(group.data())),
                                        TRUE, size, size, 0),
            m.id);
        HICON icon = static_cast<HICON>(
            LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1), IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        EXPECT_TRUE(info.fIcon);
        BITMAP colours{};
        ASSERT_EQ(GetObjectA(info.hbmColor, sizeof colours, &colours), int(sizeof colours));
        EXPECT_EQ(colours.bmWidth, size);
        EXPECT_EQ(colours.bmHeight, size);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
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

TEST(WindowsResources, TheManifestNamesWindows7To11DpiAwarenessAndLongPaths) {
    const std::string_view manifest = Resource(RT_MANIFEST, 1);
    ASSERT_FALSE(manifest.empty());
    const std::size_t compatibility = manifest.find("<compatibility");
    ASSERT_NE(compatibility, std::string_view::npos);
    EXPECT_EQ(Attribute(manifest, 0, "compatibility", "xmlns"),
              "urn:schemas-microsoft-com:compatibility.v1");
    // Windows 7, 8, 8.1, and 10 and 11 (one id), in this order.
    const char* const windows[] = {
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"};
    std::size_t at = compatibility;
    for (const char* id : windows) {
        at = manifest.find("<supportedOS", at + 1);
        ASSERT_NE(at, std::string_view::npos) << id;
        EXPECT_EQ(Attribute(manifest, at, "supportedOS", "Id"), id);
    }
    EXPECT_EQ(manifest.find("<supportedOS", at + 1), std::string_view::npos);

    // The settings: each element with its namespace and its text.
    struct Setting {
        const char* element;
        const char* xmlns;
        const char* text;
    };
    const Setting settings[] = {
        {"dpiAware", "http://schemas.microsoft.com/SMI/2005/WindowsSettings", "true"},
        {"dpiAwareness", "http://schemas.microsoft.com/SMI/2016/WindowsSettings", "system"},
        {"longPathAware", "http://schemas.microsoft.com/SMI/2016/WindowsSettings", "true"},
    };
    const std::size_t windowsSettings = manifest.find("<windowsSettings>");
    ASSERT_NE(windowsSettings, std::string_view::npos);
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.element);
        const std::string open = "<" + std::string(setting.element) + " ";
        const std::size_t start = manifest.find(open, windowsSettings);
        ASSERT_NE(start, std::string_view::npos);
        EXPECT_EQ(Attribute(manifest, start, setting.element, "xmlns"), setting.xmlns);
        const std::size_t text = manifest.find('>', start) + 1;
        EXPECT_EQ(manifest.substr(text, manifest.find('<', text) - text), setting.text);
    }
}

// The version resource as Explorer reads it for the file's properties: the numbers, and the
// texts of both language blocks that the translation table names.
TEST(WindowsResources, TheVersionResourceNamesZelvantoAndItsVersion) {
    wchar_t path[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    ASSERT_GT(size, 0u);
    std::string info(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(ZEL_VERSION_MINOR, ZEL_VERSION_MAJOR));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, ZEL_VERSION_PATCH));
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    WORD* translations = nullptr;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translations), &length));
    ASSERT_EQ(length, 8u);
    EXPECT_EQ(translations[0], 0x0407); // German (Germany)
    EXPECT_EQ(translations[1], 1200);   // Unicode
    EXPECT_EQ(translations[2], 0x0000); // language-neutral
    EXPECT_EQ(translations[3], 1200);

    const std::wstring version = ZEL_VERSION_TEXT_W;
    const std::pair<const wchar_t*, std::wstring> texts[] = {
        {L"ProductName", L"Zelvanto"},
        {L"FileDescription", L"Zelvanto - Dateien in Zip-Archive packen und entpacken"},
        {L"FileVersion", version},
        {L"ProductVersion", version},
        {L"OriginalFilename", L"Zelvanto.exe"},
    };
    for (const wchar_t* block : {L"040704B0", L"000004B0"}) {
        for (const auto& [name, expected] : texts) {
            const std::wstring key = std::wstring(L"\\StringFileInfo\\") + block + L"\\" + name;
            wchar_t* value = nullptr;
            ASSERT_TRUE(
                VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length))
                << std::string(key.begin(), key.end());
            EXPECT_EQ(std::wstring(value), expected) << std::string(key.begin(), key.end());
        }
    }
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
