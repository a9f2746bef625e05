#pragma once
// What the console helper on Windows makes of a build script that cmd.exe
// runs: the lines the script writes to its error output become message
// records until the compile has ended, and the processes the interpreter
// starts tell how the compile and the program ended. The interpreter runs
// the script's lines one after the other, so the first process it starts is
// the compiler and the next, after Compile and Run on the PC, the program;
// a process started while one of them runs is one of its own helpers (the
// compiler's cc1plus, as and ld) and tells nothing. A script whose compiler
// could not be started starts no process for it ("C missing"): its first
// process is then the program, or there is none.

#include "platform/core/BuildMessages.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

class ScriptWatch {
public:
    using Records = std::vector<BuildRecord>;

    // Bytes the script wrote to its error output, in pieces of any size.
    Records ErrorOutput(std::string_view bytes);
    // A process of the script started: `isProgram` when it is the program
    // the script runs after the compile.
    Records ProcessStarted(std::uint32_t id, bool isProgram);
    // A process of the script ended. Given only once every byte it wrote to
    // the error output has been given to ErrorOutput.
    Records ProcessEnded(std::uint32_t id, const ProcessEnding& ending);
    // The interpreter has ended, and with it the script.
    Records ScriptEnded();

private:
    enum class Stage { BeforeCompile, Compiling, Compiled, Running, Done };

    void EndCompile(Records& records, const ProcessEnding& ending);

    MessageLineSplitter splitter_;
    Stage stage_ = Stage::BeforeCompile;
    std::optional<std::uint32_t> watched_;  // the compiler or the program, while it runs
};

// The program a build script runs after its compile: the name on a line
// that is that name in quotes, as the script for Compile and Run on the PC
// holds it. Empty when the script runs none.
std::string ProgramOfScript(std::string_view script);

} // namespace kw
