#include "platform/qt/TimedProgramRunner.h"

#include "platform/qt/Text.h"

#include <QProcess>

namespace kw {

ProgramAnswer TimedProgramRunner::Run(const std::filesystem::path& program, const std::vector<std::string>& arguments)
{
    QStringList words;
    for (const std::string& argument : arguments)
        words << ToQString(argument);
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(ToQString(program.string()), words, QIODevice::ReadOnly);
    ProgramAnswer answer;
    if (!process.waitForStarted(ProbeTimeLimitMilliseconds)) {
        answer.ending = ProgramAnswer::Ending::NotStarted;
        return answer;
    }
    if (!process.waitForFinished(ProbeTimeLimitMilliseconds)) {
        process.kill();
        process.waitForFinished(ProbeTimeLimitMilliseconds);
        answer.ending = ProgramAnswer::Ending::TimedOut;
        return answer;
    }
    answer.output = process.readAllStandardOutput().toStdString();
    answer.exitCode = process.exitCode();
    if (process.exitStatus() == QProcess::CrashExit)
        answer.ending = ProgramAnswer::Ending::Crashed;
    else
        answer.ending = answer.exitCode == 0 ? ProgramAnswer::Ending::Answered : ProgramAnswer::Ending::Failed;
    return answer;
}

} // namespace kw
