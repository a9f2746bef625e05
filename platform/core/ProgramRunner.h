#pragma once
// The seam for asking another program a question: run it with some
// arguments, take its standard output, and never wait for it longer than a
// time limit nor keep more of its answer than a few pages. The dialog's
// runner is QProcess-based; tests may use others.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace kw {

// How long one question may take before the program counts as hung.
inline constexpr int ProbeTimeLimitMilliseconds = 3000;

// How much of an answer is kept: a compiler's longest answer that we ask
// for (-print-search-dirs) is a few KiB; a program that writes more is no
// compiler answering, and is ended.
inline constexpr std::size_t ProbeOutputLimitBytes = 64 * 1024;

struct ProgramAnswer {
    enum class Ending { Answered, Failed, Crashed, TimedOut, TooLong, Stopped, NotStarted };
    Ending ending = Ending::NotStarted;
    int exitCode = 0;
    std::string output;  // standard output, when it ended
};

class ProgramRunner {
public:
    virtual ~ProgramRunner() = default;
    // Runs `program` with `arguments`, no input, for at most
    // ProbeTimeLimitMilliseconds and ProbeOutputLimitBytes of output; a
    // program still running then, or writing past that, is ended.
    virtual ProgramAnswer Run(const std::filesystem::path& program, const std::vector<std::string>& arguments) = 0;
};

} // namespace kw
