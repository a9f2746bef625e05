#pragma once
// Runs a program through QProcess, which works alike on POSIX and Windows:
// no input, standard error dropped, its answer read as it comes and never
// more than ProbeOutputLimitBytes of it, and a program that outlives the
// time limit or writes past that is killed. While it waits, the runner runs
// the event loop, so the window that asked stays responsive, and Stop()
// ends the question under way and every later one at once.

#include "platform/core/ProgramRunner.h"

class QEventLoop;
class QProcess;

namespace kw {

class TimedProgramRunner : public ProgramRunner {
public:
    ProgramAnswer Run(const std::filesystem::path& program, const std::vector<std::string>& arguments) override;

    // Ends the program running now (its answer is Stopped) and makes every
    // later Run answer Stopped without starting anything.
    void Stop();
    bool Stopped() const { return stopped_; }

private:
    bool stopped_ = false;
    QEventLoop* waiting_ = nullptr;  // the loop of the Run under way
    QProcess* process_ = nullptr;    // its program
};

} // namespace kw
