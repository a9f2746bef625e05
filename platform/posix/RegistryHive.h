#pragma once
// The registry on POSIX: one REGEDIT4 text file per user, at
// $XDG_CONFIG_HOME/kestrelwork/registry.reg (or ~/.config/kestrelwork/...),
// the way a Wine prefix keeps HKEY_LOCAL_MACHINE per user.
//
// Every change is committed at once under an exclusive lock, and every
// operation looks at the file afresh, so two running copies see each other's
// writes. What was read last is kept while the file is still the same one
// (every commit renames a new file into place), so a load of many values
// parses the file once.

#include "platform/core/RegistryBackend.h"
#include "platform/core/RegistryHiveModel.h"
#include "platform/posix/FileDescriptor.h"

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kw {

class RegistryHive : public RegistryBackend {
public:
    // The default location, looked up again at every operation.
    RegistryHive() = default;
    // A fixed file, for tests.
    explicit RegistryHive(std::filesystem::path file);

    RegStatus CreateKey(RegHandle parent, const std::string& subKey, RegHandle& result) override;
    void CloseKey(RegHandle key) override;
    RegStatus QueryValue(RegHandle key, const std::string& name, std::uint32_t* type, unsigned char* data,
                         std::uint32_t* size) override;
    RegStatus SetValue(RegHandle key, const std::string& name, std::uint32_t type, const unsigned char* data,
                       std::uint32_t size) override;

    // nullopt when neither XDG_CONFIG_HOME nor HOME names a folder.
    static std::optional<std::filesystem::path> DefaultLocation();

    std::size_t OpenKeyCount() const { return keys_.OpenCount(); }

    // The largest file read at all: twelve short settings need a few kilobytes,
    // and a larger file, or any file that is not a regular one, counts as one
    // that cannot be parsed, so a runaway or hostile file cannot stall start-up.
    static constexpr std::size_t MaxFileSize = 16u << 20;

private:
    // The file as last read or written. Its descriptor stays open so that no
    // other file can be given the same inode while the copy is trusted.
    struct Snapshot {
        std::unique_ptr<FileDescriptor> pin;
        struct stat identity {};
        RegStatus status = REG_OK;
        Hive hive;
    };
    using Change = std::function<RegStatus(Hive& hive, bool& changed)>;

    std::optional<std::filesystem::path> Location() const;
    // The hive as the file holds it now (empty while there is no file), or why
    // it cannot be had.
    RegStatus Current(const std::filesystem::path& file, Hive*& hive);
    // Applies a change to the hive as it is on disk now and writes it back
    // when `change` reports that something changed.
    RegStatus Commit(const std::filesystem::path& hiveFile, const Change& change);

    std::optional<std::filesystem::path> file_;
    KeyHandleTable keys_;
    std::optional<Snapshot> snapshot_;
};

} // namespace kw
