#pragma once
// The program's end of a build's message channel: it reads the records of
// the one console that connects to the channel made for this build
// (platform/qt/ChannelServer.h) and appends the compiler's lines to the log
// panel as they come, then one line on how the
// compile ended and, for Compile and Run on the PC, one on how the program
// ended. It reads in slices per turn of the event loop, so a flood of output
// never freezes the window, and keeps at most MaxShownLines message lines of
// one build; it deletes itself when the console has finished.

#include "platform/core/BuildMessages.h"

#include <QObject>

#include <string>

namespace kw {

class ChannelServer;
class TMemo;

class CompilerMessages : public QObject {
public:
    static constexpr int MaxShownLines = 2000;

    CompilerMessages(TMemo* memo, QObject* parent);

    // The name to give the console, or "" when no channel could be made.
    std::string Channel() const;

private:
    void Drain();
    void Show(const BuildRecord& record);
    void ShowMessage(const std::string& line);
    void ShowCompileEnded(const ProcessEnding& ending);
    void Add(const std::string& line);
    void Finish();

    TMemo* memo_;
    ChannelServer* server_;
    BuildRecordParser parser_;
    std::string batch_;  // the lines of this turn, appended at its end
    int batchLines_ = 0;
    int shownLines_ = 0;
    int errors_ = 0;
    int warnings_ = 0;
    bool compileEnded_ = false;
    bool drainQueued_ = false;
    bool finished_ = false;
};

// The lines the log panel gets, for the tests to compare with.
std::string CompileEndedLine(const ProcessEnding& ending, int errors, int warnings);
std::string ProgramEndedLine(const ProcessEnding& ending);
extern const char* const MessagesCutLine;
extern const char* const MessagesNotShownLine;
extern const char* const MessagesStoppedLine;

} // namespace kw
