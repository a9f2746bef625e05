#include "platform/posix/RegistryHive.h"

#include "platform/core/RegistryFile.h"
#include "platform/posix/ErrorCodes.h"
#include "platform/posix/FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kw {

namespace {

RegStatus StatusFromErrno(int error)
{
    return WindowsErrorFromErrno(error);
}

bool IsRootPath(const std::string& path)
{
    return path.find('\\') == std::string::npos;
}

std::filesystem::path FolderOf(const std::filesystem::path& file)
{
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

std::filesystem::path Beside(const std::filesystem::path& file, const char* suffix)
{
    std::filesystem::path result = file;
    result += suffix;
    return result;
}

// Held for the whole read-apply-write of a commit. The lock is on a file of
// its own beside the hive, not on the hive, because the rename replaces the
// hive's inode: a lock on the old file would not stop a copy that opens the
// new one. Not on the folder either: where flock is emulated with POSIX locks
// (NFS home folders) an exclusive lock needs a descriptor open for writing,
// which a folder cannot have. The lock file is never removed, or two copies
// could end up holding locks on different inodes.
class CommitLock {
public:
    explicit CommitLock(const std::filesystem::path& hiveFile) : fd_(OpenLockFile(Beside(hiveFile, ".lock")))
    {
        if (!fd_.IsOpen()) {
            error_ = errno;
            return;
        }
        while (::flock(fd_.Get(), LOCK_EX) != 0) {
            if (errno != EINTR) {
                error_ = errno;
                return;
            }
        }
    }

    int Error() const { return error_; }  // 0 once held

private:
    // Read-only will do on local file systems, for a user who may write the
    // hive but not a lock file that another user created.
    static int OpenLockFile(const std::filesystem::path& file)
    {
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        return (fd < 0 && errno == EACCES) ? ::open(file.c_str(), O_RDONLY | O_CLOEXEC) : fd;
    }

    FileDescriptor fd_;
    int error_ = 0;
};

// The same file in the same state: a commit renames a new file into place,
// and any other change moves the size or the times.
bool IsSameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
        && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Only a regular file within the cap is read: a FIFO at the hive's place (or
// a link to one) would block start-up, and a device would never end.
bool IsReadableKind(const struct stat& file)
{
    return S_ISREG(file.st_mode) && static_cast<std::uintmax_t>(file.st_size) <= RegistryHive::MaxFileSize;
}

// At most `limit` + 1 bytes, so a file that grew past the cap shows it.
std::optional<std::string> ReadUpTo(int fd, std::size_t limit, std::size_t expected)
{
    std::string bytes(std::min(expected, limit) + 1, '\0');
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size()) {
            if (done > limit)
                break;
            bytes.resize(std::min(bytes.size() * 2, limit + 1));
        }
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

// Opened without blocking and only as what it claims to be: nothing but a
// regular file, which never blocks, is read from.
int OpenForReading(const std::filesystem::path& file)
{
    return ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// The new file keeps the old one's permissions: a user who made the hive
// private keeps it private.
void CopyMode(const std::filesystem::path& from, int toFd)
{
    struct stat old {};
    if (::stat(from.c_str(), &old) == 0)
        ::fchmod(toFd, old.st_mode & 07777);
}

// Writes the new file beside the old one and renames it over, so a reader
// sees either the whole old hive or the whole new one, and a failure (disk
// full, ...) leaves the old file as it was.
RegStatus ReplaceHive(const std::filesystem::path& file, const std::string& bytes)
{
    const auto temporary = Beside(file, ".tmp");
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.IsOpen())
        return StatusFromErrno(errno);
    CopyMode(file, fd.Get());
    int error = WriteAll(fd.Get(), bytes);
    if (error == 0 && !(::fsync(fd.Get()) == 0 && fd.Close() && ::rename(temporary.c_str(), file.c_str()) == 0))
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return StatusFromErrno(error);
    }
    // Makes the rename itself durable; the hive is already replaced, so a
    // failure here has nothing left to report.
    FileDescriptor folder(::open(FolderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.IsOpen())
        ::fsync(folder.Get());
    return REG_OK;
}

// Full access while the file, or before it exists its folder, is writable.
// A file that is never read (not a regular one, or past the cap) gives none,
// and nothing is made beside it.
bool MayWrite(const std::filesystem::path& file)
{
    struct stat existing {};
    if (::stat(file.c_str(), &existing) == 0)
        return IsReadableKind(existing) && ::access(file.c_str(), W_OK) == 0;
    std::error_code ignored;
    std::filesystem::create_directories(FolderOf(file), ignored);
    return ::access(FolderOf(file).c_str(), W_OK) == 0;
}

// A hive that is a symbolic link (dotfiles kept elsewhere) is replaced at the
// link's target: renaming over the link itself would cut it off.
std::filesystem::path WriteTarget(const std::filesystem::path& file)
{
    std::error_code error;
    if (!std::filesystem::is_symlink(file, error))
        return file;
    auto target = std::filesystem::canonical(file, error);
    return error ? file : target;
}

// A key that an open handle names but the file no longer holds (someone
// removed it) answers as a deleted key does on Windows.
RegStatus MissingKeyStatus(const std::string& path)
{
    return IsRootPath(path) ? REG_ACCESS_DENIED : REG_KEY_DELETED;
}

std::optional<std::filesystem::path> ConfigFolder()
{
    // Relative XDG_CONFIG_HOME values are invalid by the XDG rules and are
    // ignored: the hive would otherwise move with the current directory.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg == '/')
        return std::filesystem::path(xdg);
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::filesystem::path(home) / ".config";
    return std::nullopt;
}

} // namespace

RegistryHive::RegistryHive(std::filesystem::path file) : file_(std::move(file)) {}

std::optional<std::filesystem::path> RegistryHive::DefaultLocation()
{
    auto folder = ConfigFolder();
    if (!folder)
        return std::nullopt;
    return *folder / "kestrelwork" / "registry.reg";
}

std::optional<std::filesystem::path> RegistryHive::Location() const
{
    return file_ ? file_ : DefaultLocation();
}

// A missing file is an empty hive. A file we cannot read back exactly counts
// as no access, so nobody's hand-made file is ever rewritten in our format.
RegStatus RegistryHive::Current(const std::filesystem::path& file, Hive*& hive)
{
    struct stat now {};
    const int statError = ::stat(file.c_str(), &now) == 0 ? 0 : errno;
    if (statError == 0 && snapshot_ && snapshot_->pin && IsSameFile(snapshot_->identity, now)) {
        hive = &snapshot_->hive;
        return snapshot_->status;
    }
    snapshot_.reset();
    auto noFile = [this, &hive] {
        hive = &snapshot_.emplace().hive;  // never trusted: looked at again next time
        return REG_OK;
    };
    if (statError != 0)
        return statError == ENOENT ? noFile() : StatusFromErrno(statError);
    if (!IsReadableKind(now))
        return REG_ACCESS_DENIED;
    auto fd = std::make_unique<FileDescriptor>(OpenForReading(file));
    struct stat opened {};
    if (!fd->IsOpen() || ::fstat(fd->Get(), &opened) != 0)
        return errno == ENOENT ? noFile() : StatusFromErrno(errno);
    if (!IsReadableKind(opened))  // replaced since the look above
        return REG_ACCESS_DENIED;
    const auto bytes = ReadUpTo(fd->Get(), MaxFileSize, static_cast<std::size_t>(opened.st_size));
    if (!bytes)
        return StatusFromErrno(errno);
    auto parsed = bytes->size() <= MaxFileSize ? RegistryFile::Parse(*bytes) : std::nullopt;
    Snapshot& snapshot = snapshot_.emplace();
    snapshot.pin = std::move(fd);
    snapshot.identity = opened;
    snapshot.status = parsed ? REG_OK : REG_ACCESS_DENIED;
    if (parsed)
        snapshot.hive = std::move(*parsed);
    hive = &snapshot.hive;
    return snapshot.status;
}

RegStatus RegistryHive::Commit(const std::filesystem::path& hiveFile, const Change& change)
{
    const auto file = WriteTarget(hiveFile);
    if (!MayWrite(file))
        return REG_ACCESS_DENIED;
    const CommitLock lock(file);
    if (lock.Error() != 0)
        return StatusFromErrno(lock.Error());
    Hive* current = nullptr;
    if (const RegStatus status = Current(file, current); status != REG_OK)
        return status;
    bool changed = false;
    if (const RegStatus status = change(*current, changed); status != REG_OK || !changed)
        return status;
    Hive updated = std::move(*current);
    snapshot_.reset();  // no longer what the file holds, whatever happens next
    const std::string bytes = RegistryFile::Serialize(updated);
    // A file past the cap would lock everyone out of it: refused as the
    // registry refuses a write past its quota, and the file stays as it was.
    if (bytes.size() > MaxFileSize)
        return REG_NOT_ENOUGH_QUOTA;
    if (const RegStatus status = ReplaceHive(file, bytes); status != REG_OK)
        return status;
    // Still under the lock, so the file is the one just written.
    auto fd = std::make_unique<FileDescriptor>(OpenForReading(file));
    struct stat written {};
    if (fd->IsOpen() && ::fstat(fd->Get(), &written) == 0) {
        Snapshot& snapshot = snapshot_.emplace();
        snapshot.pin = std::move(fd);
        snapshot.identity = written;
        snapshot.hive = std::move(updated);
    }
    return REG_OK;
}

RegStatus RegistryHive::CreateKey(RegHandle parent, const std::string& subKey, RegHandle& result)
{
    const auto parentPath = keys_.PathOf(parent);
    if (!parentPath)
        return REG_INVALID_HANDLE;
    const auto path = JoinKeyPath(*parentPath, subKey);
    if (!path)
        return REG_BAD_PATHNAME;
    const auto file = Location();
    if (!file)
        return REG_ACCESS_DENIED;
    const RegStatus status = Commit(*file, [&](Hive& hive, bool& changed) {
        if (!IsRootPath(*parentPath) && !hive.HasKey(*parentPath))
            return REG_KEY_DELETED;
        changed = hive.CreateKey(*path);
        return REG_OK;
    });
    if (status != REG_OK)
        return status;
    result = keys_.Open(*path);
    return REG_OK;
}

void RegistryHive::CloseKey(RegHandle key)
{
    keys_.Close(key);
}

RegStatus RegistryHive::QueryValue(RegHandle key, const std::string& name, std::uint32_t* type,
                                   unsigned char* data, std::uint32_t* size)
{
    const auto path = keys_.PathOf(key);
    if (!path)
        return REG_INVALID_HANDLE;
    const auto file = Location();
    if (!file)
        return REG_ACCESS_DENIED;
    // No lock: the file is only ever replaced whole, by rename.
    Hive* hive = nullptr;
    if (const RegStatus status = Current(*file, hive); status != REG_OK)
        return status;
    const HiveKey* stored = hive->FindKey(*path);
    if (!stored && !IsRootPath(*path) && !hive->HasKey(*path))
        return REG_KEY_DELETED;
    return QueryStoredValue(stored ? stored->FindValue(name) : nullptr, type, data, size);
}

RegStatus RegistryHive::SetValue(RegHandle key, const std::string& name, std::uint32_t type,
                                 const unsigned char* data, std::uint32_t size)
{
    const auto path = keys_.PathOf(key);
    if (!path)
        return REG_INVALID_HANDLE;
    if ((!data && size != 0) || !IsStorableValueName(name))
        return REG_INVALID_PARAMETER;
    const auto file = Location();
    if (!file)
        return REG_ACCESS_DENIED;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    return Commit(*file, [&](Hive& hive, bool& changed) {
        HiveKey* stored = hive.EntryForValues(*path);
        if (!stored)
            return MissingKeyStatus(*path);
        changed = stored->SetValue(name, type, bytes);
        return REG_OK;
    });
}

} // namespace kw
