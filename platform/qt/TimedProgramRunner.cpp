/*
 * Run keeps one QProcess, a single-shot timer and a nested event loop on its stack. Output arrives
 * through readyReadStandardOutput, and finishing or failing to start quits the loop. The Pointing
 * guards expose that loop and process to Stop through waiting_ and process_, and null them on
 * every return path.
 */
#include "platform/qt/TimedProgramRunner.h"

#include "platform/qt/Text.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <optional>

namespace kw {

namespace {

// Points `slot` at `value` while alive, and back at null at the end.
template <class T>
class Pointing {
public:
    Pointing(T*& slot, T* value) : slot_(slot) { slot_ = value; }
    ~Pointing() { slot_ = nullptr; }
    Pointing(const Pointing&) = delete;
    Pointing& operator=(const Pointing&) = delete;

private:
    T*& slot_;
};

} // namespace

ProgramAnswer TimedProgramRunner::Run(const std::filesystem::path& program, const std::vector<std::string>& arguments)
{
    ProgramAnswer answer;
    if (stopped_) {
        answer.ending = ProgramAnswer::Ending::Stopped;
        return answer;
    }
    QStringList words;
    for (const std::string& argument : arguments)
        words << ToQString(argument);

    QProcess process;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    std::optional<ProgramAnswer::Ending> cutShort;
    // Only the first reason counts, so a timeout after the output grew too long still reports
    // TooLong. The kill makes the process finish, which quits the loop.
    const auto end = [&](ProgramAnswer::Ending why) {
        if (!cutShort)
            cutShort = why;
        process.kill();
    };
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Read as it comes, so that at most one pipe's worth waits in QProcess.
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        const QByteArray part = process.readAllStandardOutput();
        // The check comes before appending, so the output never exceeds the limit: with a 10-byte
        // limit and 8 bytes held, a 3-byte part ends the run.
        if (answer.output.size() + static_cast<std::size_t>(part.size()) > ProbeOutputLimitBytes) {
            end(ProgramAnswer::Ending::TooLong);
            return;
        }
        answer.output.append(part.constData(), static_cast<std::size_t>(part.size()));
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] { end(ProgramAnswer::Ending::TimedOut); });

    const Pointing<QEventLoop> waiting(waiting_, &loop);
    const Pointing<QProcess> running(process_, &process);
    process.start(PathToQString(program), words, QIODevice::ReadOnly);
    // A program that fails to start in time answers NotStarted; the loop never runs.
    if (!process.waitForStarted(ProbeTimeLimitMilliseconds)) {
        answer.ending = ProgramAnswer::Ending::NotStarted;
        return answer;
    }
    limit.start(ProbeTimeLimitMilliseconds);
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    // Stop quits the loop without going through end, so its reason is recorded here.
    if (stopped_ && !cutShort)
        cutShort = ProgramAnswer::Ending::Stopped;
    // After a stop or an early quit the program may still run; it is killed and given up to the
    // time limit to end.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(ProbeTimeLimitMilliseconds);
    }
    if (cutShort) {
        answer.ending = *cutShort;
        answer.output.clear();
        return answer;
    }
    // What came after the last signal.
    const QByteArray rest = process.readAllStandardOutput();
    // The same limit holds for what is read after the loop.
    if (answer.output.size() + static_cast<std::size_t>(rest.size()) > ProbeOutputLimitBytes) {
        answer.ending = ProgramAnswer::Ending::TooLong;
        answer.output.clear();
        return answer;
    }
    answer.output.append(rest.constData(), static_cast<std::size_t>(rest.size()));
    answer.exitCode = process.exitCode();
    // A crash outranks any exit code. Otherwise 0 is Answered and anything else, such as 1, is
    // Failed.
    if (process.exitStatus() == QProcess::CrashExit)
        answer.ending = ProgramAnswer::Ending::Crashed;
    else
        answer.ending = answer.exitCode == 0 ? ProgramAnswer::Ending::Answered : ProgramAnswer::Ending::Failed;
    return answer;
}

void TimedProgramRunner::Stop()
{
    // This is set first, so a Run leaving its loop sees Stopped.
    stopped_ = true;
    if (process_)
        process_->kill();
    if (waiting_)
        waiting_->quit();
}

} // namespace kw
