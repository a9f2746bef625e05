/*
 * Collects one build's compiler messages from the console's channel and turns them into log panel
 * lines. Each readyRead runs Drain, which reads one slice and feeds it to the record parser. Show
 * sends each record on to the error and warning counts and to this turn's batch, and the batch
 * goes to the memo in one AppendLine. While bytes remain, Drain runs again on a zero-time timer;
 * once the channel has ended and is empty, Finish closes the build.
 */
#include "build/CompilerMessages.h"

#include "platform/qt/Components.h"

#include "platform/qt/ChannelServer.h"

#include <QTimer>

#include <cstdio>

namespace kw {

const char* const MessagesCutLine =
    "[!] More compiler messages than the log panel keeps for one build: the rest are only in the console";
const char* const MessagesNotShownLine =
    "[!] Compiler messages are not shown for this build: they could not be collected (see the console)";
const char* const MessagesStoppedLine = "[!] The console stopped sending messages before the compile ended";

namespace {

// Bytes taken from the channel in one turn of the event loop; the channel
// buffers little more ahead of us, and the console waits while we are behind.
constexpr qint64 SliceBytes = 256 * 1024;

std::string Seconds(std::int64_t milliseconds)
{
    char text[32];
    // For example, 1234 ms gives "1.23 s".
    std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(milliseconds) / 1000.0);
    return text;
}

std::string Counted(int count, const char* one, const char* many)
{
    // 1 gives "1 error"; 0 and 2 take the plural, as "0 errors".
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string HowItEnded(const ProcessEnding& ending)
{
    if (ending.kind == ProcessEnding::Kind::Signalled)
        return "ended by signal " + std::to_string(ending.code);
    return "exit code " + std::to_string(ending.code);
}

bool Succeeded(const ProcessEnding& ending)
{
    // Only a normal exit with code 0 counts as success; a signal or any nonzero code is a failure.
    return ending.kind == ProcessEnding::Kind::Exited && ending.code == 0;
}

} // namespace

std::string CompileEndedLine(const ProcessEnding& ending, int errors, int warnings)
{
    if (ending.kind == ProcessEnding::Kind::NotStarted)
        return "[-] Compile failed: the compiler could not be started";
    // For example: "[+] Compile succeeded: exit code 0, 1.23 s, 0 errors, 2 warnings".
    return std::string(Succeeded(ending) ? "[+] Compile succeeded: " : "[-] Compile failed: ") + HowItEnded(ending) +
           ", " + Seconds(ending.milliseconds) + ", " + Counted(errors, "error", "errors") + ", " +
           Counted(warnings, "warning", "warnings");
}

std::string ProgramEndedLine(const ProcessEnding& ending)
{
    if (ending.kind == ProcessEnding::Kind::NotStarted)
        return "[-] Program could not be started";
    return std::string(Succeeded(ending) ? "[+] Program ended: " : "[-] Program ended: ") + HowItEnded(ending) +
           ", " + Seconds(ending.milliseconds);
}

CompilerMessages::CompilerMessages(TMemo* memo, QObject* parent)
    : QObject(parent), memo_(memo), server_(NewChannelServer(this))
{
    setObjectName(QStringLiteral("CompilerMessages"));
    connect(server_, &ChannelServer::readyRead, this, [this] { Drain(); });
}

std::string CompilerMessages::Channel() const
{
    return server_->Channel();
}

void CompilerMessages::Drain()
{
    // Cleared first, so that this run can queue the next one.
    drainQueued_ = false;
    // A Drain queued before Finish may still arrive; it must not touch the memo or the channel.
    if (finished_)
        return;
    const QByteArray bytes = server_->Read(SliceBytes);
    for (const BuildRecord& record : parser_.Feed(std::string_view(bytes.constData(), std::size_t(bytes.size()))))
        Show(record);
    // One append per turn, however many records the slice held.
    if (batchLines_ > 0) {
        memo_->AppendLine(batch_);
        batch_.clear();
        batchLines_ = 0;
    }
    if (server_->BytesAvailable() > 0) {
        // The rest on a later turn, after the window has had its events.
        if (!drainQueued_) {
            drainQueued_ = true;
            // A zero-time timer yields to the event loop, so the window handles its events between
            // slices.
            QTimer::singleShot(0, this, [this] { Drain(); });
        }
        return;
    }
    // Finishes only when nothing is left to read, so no message is lost.
    if (server_->HasEnded())
        Finish();
}

void CompilerMessages::Show(const BuildRecord& record)
{
    switch (record.kind) {
    case BuildRecord::Kind::Message:
        ShowMessage(record.text);
        break;
    case BuildRecord::Kind::CompileEnded:
        ShowCompileEnded(record.ending);
        break;
    case BuildRecord::Kind::ProgramEnded:
        Add(ProgramEndedLine(record.ending));
        break;
    }
}

// Every line is counted; only the first MaxShownLines are shown.
void CompilerMessages::ShowMessage(const std::string& line)
{
    switch (SeverityOf(line)) {
    case MessageSeverity::Error:
        ++errors_;
        break;
    case MessageSeverity::Warning:
        ++warnings_;
        break;
    case MessageSeverity::Other:
        break;
    }
    // Past the cap, lines are still counted above but no longer added to the batch.
    if (shownLines_ > MaxShownLines)
        return;
    Add(++shownLines_ > MaxShownLines ? std::string(MessagesCutLine) : line);
}

void CompilerMessages::Add(const std::string& line)
{
    // A newline goes before every line but the first of the batch, so the batch never ends in a
    // blank line.
    if (batchLines_++ > 0)
        batch_ += '\n';
    batch_ += line;
}

void CompilerMessages::ShowCompileEnded(const ProcessEnding& ending)
{
    compileEnded_ = true;
    // The counts cover every message so far, including those past the cap.
    Add(CompileEndedLine(ending, errors_, warnings_));
}

void CompilerMessages::Finish()
{
    finished_ = true;
    // A channel that ended without a compile-ended record means the console stopped early.
    if (!compileEnded_)
        memo_->AppendLine(MessagesStoppedLine);
    // Deferred so that the Drain still on the stack can return before the object goes.
    deleteLater();
}

} // namespace kw
