// What Explorer and the file's properties show of kestrelwork.exe: the
// program icon in the sizes the icon file has, and the version information;
// and the manifest that Windows reads before it starts the program.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <windows.h>

namespace {

// The program as this system names it (the build gives its path).
const std::string Program = KW_PROGRAM_FILE;

#pragma pack(push, 2)
struct IconGroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitsPerPixel;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

TEST(ProgramResources, TheProgramIconInThreeSizesAndThreeDepths)
{
    const HMODULE program =
        ::LoadLibraryExA(Program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(program, nullptr) << Program;
    // The first icon group is the one Explorer shows.
    const HRSRC group = ::FindResourceA(program, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
    ASSERT_NE(group, nullptr);
    const auto* header = static_cast<const WORD*>(::LockResource(::LoadResource(program, group)));
    ASSERT_NE(header, nullptr);
    const WORD count = header[2];
    const auto* entries = reinterpret_cast<const IconGroupEntry*>(header + 3);
    std::set<std::pair<int, int>> found;
    for (WORD i = 0; i < count; ++i) {
        found.insert({entries[i].width, entries[i].bitsPerPixel});
        EXPECT_NE(::FindResourceA(program, MAKEINTRESOURCEA(entries[i].id), MAKEINTRESOURCEA(3)), nullptr);  // RT_ICON
    }
    const std::set<std::pair<int, int>> expected{{16, 4}, {16, 8}, {16, 32}, {32, 4}, {32, 8},
                                                 {32, 32}, {48, 4}, {48, 8}, {48, 32}};
    EXPECT_EQ(found, expected);
    ::FreeLibrary(program);
}

TEST(ProgramResources, VersionInformationNamesTheProgram)
{
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeA(Program.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> data(size);
    ASSERT_TRUE(::GetFileVersionInfoA(Program.c_str(), 0, size, data.data()));
    const auto text = [&data](const char* name) {
        char* value = nullptr;
        UINT length = 0;
        const std::string path = std::string("\\StringFileInfo\\040904E4\\") + name;
        if (!::VerQueryValueA(data.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || !value)
            return std::string();
        return std::string(value);
    };
    EXPECT_EQ(text("ProductName"), "Kestrelwork for GP2X");
    EXPECT_EQ(text("OriginalFilename"), "kestrelwork.exe");
    EXPECT_EQ(text("ProductVersion"), KW_PROGRAM_VERSION);
    EXPECT_NE(text("LegalCopyright").find("GPL-3.0-or-later"), std::string::npos);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

// The program's manifest as Windows finds it: resource 1 of type RT_MANIFEST.
std::string ProgramManifest()
{
    const HMODULE program =
        ::LoadLibraryExA(Program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!program)
        return {};
    std::string text;
    if (const HRSRC found = ::FindResourceA(program, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {  // RT_MANIFEST
        const auto* bytes = static_cast<const char*>(::LockResource(::LoadResource(program, found)));
        if (bytes)
            text.assign(bytes, ::SizeofResource(program, found));
    }
    ::FreeLibrary(program);
    return text;
}

// The text between an element's opening tag and its end, with the tag's
// attributes first: `<name attributes>content</name>` gives
// "attributes>content"; a self-closing element gives its attributes. Empty
// when the element is missing.
std::vector<std::string> Elements(const std::string& manifest, const std::string& name)
{
    std::vector<std::string> found;
    const std::string open = "<" + name;
    for (auto at = manifest.find(open); at != std::string::npos; at = manifest.find(open, at + 1)) {
        const auto after = at + open.size();
        if (after >= manifest.size() || (manifest[after] != ' ' && manifest[after] != '>' && manifest[after] != '/'))
            continue;  // a longer name that starts the same
        const auto tagEnd = manifest.find('>', after);
        if (tagEnd == std::string::npos)
            break;
        if (manifest[tagEnd - 1] == '/') {
            found.push_back(manifest.substr(after, tagEnd - 1 - after));
            continue;
        }
        const auto close = manifest.find("</" + name + ">", tagEnd);
        found.push_back(manifest.substr(after, (close == std::string::npos ? manifest.size() : close) - after));
    }
    return found;
}

bool AnyHolds(const std::vector<std::string>& elements, const std::string& text)
{
    for (const auto& element : elements)
        if (element.find(text) != std::string::npos)
            return true;
    return false;
}

TEST(ProgramManifest, EveryEntryAWindowsDesktopProgramCarries)
{
    const std::string manifest = ProgramManifest();
    ASSERT_FALSE(manifest.empty()) << "no RT_MANIFEST resource 1 in " << Program;
    EXPECT_EQ(manifest.rfind("<?xml", 0), 0u) << manifest.substr(0, 80);

    struct Entry {
        const char* element;
        const char* holds;
    };
    const Entry entries[] = {
        // Runs with its starter's rights: no elevation, no registry virtualization.
        {"requestedExecutionLevel", "level=\"asInvoker\""},
        {"requestedExecutionLevel", "uiAccess=\"false\""},
        // Windows 7, 8, 8.1, 10 and 11.
        {"supportedOS", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"},
        {"supportedOS", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"},
        {"supportedOS", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}"},
        {"supportedOS", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"},
        // The common controls of version 6 for the system's own dialogs.
        {"dependentAssembly", "name=\"Microsoft.Windows.Common-Controls\""},
        {"dependentAssembly", "version=\"6.0.0.0\""},
        {"dependentAssembly", "publicKeyToken=\"6595b64144ccf1df\""},
        // Sized per monitor, as Qt 6 expects; the older entry for Windows before 10's 1607.
        {"dpiAware", ">true/pm"},
        {"dpiAwareness", ">PerMonitorV2"},
    };
    for (const auto& entry : entries)
        EXPECT_TRUE(AnyHolds(Elements(manifest, entry.element), entry.holds))
            << "<" << entry.element << "> with " << entry.holds << " in\n" << manifest;

    // One dependency, and one level requested.
    EXPECT_EQ(Elements(manifest, "dependentAssembly").size(), 1u);
    EXPECT_EQ(Elements(manifest, "requestedExecutionLevel").size(), 1u);
}

} // namespace
