/*
 * Builds the shared file failure message: verb, absolute name in quotes, then the system's error
 * text.
 */
#include "platform/core/SourceFile.h"

#include "platform/core/TextFile.h"  // SystemErrorText

namespace kw {

std::string FileFailureMessage(const char* verb, const std::string& fileName, int osError)
{
    return std::string("Cannot ") + verb + " file \"" + AbsoluteFileName(fileName) + "\". " + SystemErrorText(osError);
}

} // namespace kw
