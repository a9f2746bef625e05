// Source files on Windows: CreateFileA, with the sharing the user expects of
// an editor. While a file is read, others may read it too but nobody may
// write it; while it is replaced, nobody else may open it, so no one reads
// it half-written.

#include "platform/core/Exceptions.h"
#include "platform/core/SourceFile.h"
#include "platform/windows/FileHandle.h"

namespace kw {

namespace {

int LastError()
{
    return static_cast<int>(::GetLastError());
}

} // namespace

std::string AbsoluteFileName(const std::string& fileName)
{
    const DWORD needed = ::GetFullPathNameA(fileName.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return fileName;
    std::string full(needed, '\0');
    const DWORD length = ::GetFullPathNameA(fileName.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed)
        return fileName;
    full.resize(length);
    return full;
}

std::string ReadSourceFile(const std::string& fileName)
{
    const FileHandle file(::CreateFileA(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen())
        throw Exception(FileFailureMessage("open", fileName, LastError()));
    std::string content;
    if (const DWORD error = ReadAll(file.Get(), content); error != 0)
        throw Exception(FileFailureMessage("open", fileName, static_cast<int>(error)));
    return content;
}

void WriteSourceFile(const std::string& fileName, const std::string& bytes)
{
    FileHandle file(::CreateFileA(fileName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    if (!file.IsOpen())
        throw Exception(FileFailureMessage("create", fileName, LastError()));
    if (WriteAll(file.Get(), bytes) != 0 || !file.Close())
        throw Exception(SaveStreamFailedMessage);
}

} // namespace kw
