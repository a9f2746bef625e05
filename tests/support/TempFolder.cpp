/*
 * Gives each test a folder of its own, helpers for whole files, and a scoped change of the current
 * directory. The constructor makes a randomly named folder under the system temp directory, and
 * the destructor deletes it with everything inside. The file helpers read and write raw bytes. The
 * directory guard remembers the old current directory and goes back to it on destruction. On
 * Windows, a probe reports whether the read-only attribute actually blocks a writer.
 */
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#endif

namespace kw::test {

TempFolder::TempFolder()
{
    std::random_device seed;
    std::mt19937_64 random(seed());
    const auto base = std::filesystem::temp_directory_path();
    // This makes up to 100 attempts, each with a fresh 64-bit random name. create_directory
    // returns false when the name already exists, so a clash moves on to the next name; other
    // errors throw from create_directory itself.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("kwtest-" + std::to_string(random()));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder()
{
    // Every call here uses the error_code overloads, so the destructor never throws and cleanup
    // failures go unnoticed.
    std::error_code ignored;
    // Tests may leave read-only files and folders behind.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    // This runs after owner_all has been added to every entry, so read-only files and folders no
    // longer stop the removal.
    std::filesystem::remove_all(path_, ignored);
}

std::string ReadFileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    // In binary mode every byte, including CR LF pairs and zeros, comes back unchanged.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A single check after the write covers both a failed open and a failed write.
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

ScopedCurrentDirectory::ScopedCurrentDirectory(const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path())
{
    // The old path was already captured in the initializer; if this call throws, no object exists
    // and nothing needs restoring.
    std::filesystem::current_path(folder);
}

ScopedCurrentDirectory::~ScopedCurrentDirectory()
{
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

#ifdef _WIN32
bool ReadOnlyStopsWriters(const std::filesystem::path& folder)
{
    const std::string probe = (folder / "read-only probe").string();
    WriteFileBytes(probe, "x");
    ::SetFileAttributesA(probe.c_str(), FILE_ATTRIBUTE_READONLY);
    // The handle opens an existing file with write access and no sharing; INVALID_HANDLE_VALUE
    // means the attribute refused the writer.
    const HANDLE writer = ::CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    const bool stopped = writer == INVALID_HANDLE_VALUE;
    if (!stopped)
        ::CloseHandle(writer);
    ::SetFileAttributesA(probe.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileA(probe.c_str());
    return stopped;
}
#endif

} // namespace kw::test
