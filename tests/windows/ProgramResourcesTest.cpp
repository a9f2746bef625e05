// What Explorer and the file's properties show of kestrelwork.exe: the
// program icon in the sizes the icon file has, and the version information.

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

} // namespace
