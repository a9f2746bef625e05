#pragma once
// Runs a program with a time limit through QProcess, which works alike on
// POSIX and Windows: no input, standard error dropped, and a program that
// outlives the limit is killed, so a hung or crashing candidate cannot hold
// up the window that asked.

#include "platform/core/ProgramRunner.h"

namespace kw {

class TimedProgramRunner : public ProgramRunner {
public:
    ProgramAnswer Run(const std::filesystem::path& program, const std::vector<std::string>& arguments) override;
};

} // namespace kw
