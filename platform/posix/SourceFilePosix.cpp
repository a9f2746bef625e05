// Source files on POSIX: open(2), with no sharing modes to ask for.

#include "platform/core/Exceptions.h"
#include "platform/core/SourceFile.h"
#include "platform/posix/FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>

namespace kw {

std::string AbsoluteFileName(const std::string& fileName)
{
    std::error_code ignored;
    const auto absolute = std::filesystem::absolute(fileName, ignored);
    return absolute.empty() ? fileName : absolute.lexically_normal().string();
}

std::string ReadSourceFile(const std::string& fileName)
{
    const FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.IsOpen())
        throw Exception(FileFailureMessage("open", fileName, errno));
    std::string content;
    // A folder opens but cannot be read: that is a file that cannot be opened.
    if (const int error = ReadAll(file.Get(), content); error != 0)
        throw Exception(FileFailureMessage("open", fileName, error));
    return content;
}

void WriteSourceFile(const std::string& fileName, const std::string& bytes)
{
    FileDescriptor file(::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!file.IsOpen())
        throw Exception(FileFailureMessage("create", fileName, errno));
    if (WriteAll(file.Get(), bytes) != 0 || !file.Close())
        throw Exception(SaveStreamFailedMessage);
}

} // namespace kw
