#pragma once
// The Editor Options that are kept per user between runs: whether builds
// show the compiler's messages in the log panel. They live under the user's
// own key, never under the machine-wide key of the toolchain settings.

namespace kw {

// False for a user who never ticked the box, and when the value cannot be read.
bool LoadShowCompilerMessages();

// Throws the registry's failure when the value cannot be written.
void SaveShowCompilerMessages(bool show);

} // namespace kw
