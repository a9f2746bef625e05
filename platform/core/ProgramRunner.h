#pragma once
// The seam for asking another program a question: run it with some
// arguments, take its standard output, and never wait for it longer than a
// time limit. The dialog's runner is QProcess-based; tests may use others.

#include <filesystem>
#include <string>
#include <vector>

namespace kw {

// How long one question may take before the program counts as hung.
inline constexpr int ProbeTimeLimitMilliseconds = 3000;

struct ProgramAnswer {
    enum class Ending { Answered, Failed, Crashed, TimedOut, NotStarted };
    Ending ending = Ending::NotStarted;
    int exitCode = 0;
    std::string output;  // standard output, when it ended
};

class ProgramRunner {
public:
    virtual ~ProgramRunner() = default;
    // Runs `program` with `arguments`, no input, and at most
    // ProbeTimeLimitMilliseconds; a program still running then is ended.
    virtual ProgramAnswer Run(const std::filesystem::path& program, const std::vector<std::string>& arguments) = 0;
};

} // namespace kw
