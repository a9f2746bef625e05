#pragma once
// Reading and writing a source file whole, with the messages the user sees
// when that fails. Each operating system has its own form (POSIX open(2),
// Windows CreateFileA); the messages are the same on both, each with the
// system's own text for the error.

#include <string>

namespace kw {

// The file made absolute, as the messages name it.
std::string AbsoluteFileName(const std::string& fileName);

// Opens for reading (others may read, not write, where the system has such
// sharing) and returns the whole content. Throws `Cannot open file "%s". %s`.
std::string ReadSourceFile(const std::string& fileName);

// Creates or replaces the file and writes `bytes`. Throws
// `Cannot create file "%s". %s` and "Failed to Save Stream".
void WriteSourceFile(const std::string& fileName, const std::string& bytes);

// ----- shared by the backends -----

// `Cannot VERB file "NAME". TEXT`: the name made absolute, TEXT the system's
// text for `osError` (an errno value on POSIX, a Windows error code there).
std::string FileFailureMessage(const char* verb, const std::string& fileName, int osError);

inline constexpr char SaveStreamFailedMessage[] = "Failed to Save Stream";

} // namespace kw
