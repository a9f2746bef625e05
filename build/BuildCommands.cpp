// The main window's build commands, Compile and Compile and Run: offer to
// save, write the build script, start it in a console window, and log. With
// "Show compiler and/or compilation informations in memobox" ticked, the
// console also sends the compiler's messages to the log panel.

#include "app/MainWindow.h"
#include "build/BuildScript.h"
#include "build/CompilerMessages.h"
#include "editor/FileCommands.h"
#include "platform/core/ProcessStart.h"
#include "settings/EditorOptionsDialog.h"

#include <memory>

namespace kw {

namespace {

void WriteBuildScript(BuildCommand command, int buildTarget, int buildLanguage)
{
    WriteBuildScriptFile(BuildScriptFile, command, buildTarget, buildLanguage, ToolchainSettings, CurrentSourcePath());
}

constexpr const char* SavingLine = "[+] Saving project";
constexpr const char* CompilingLine = "[+] Compiling project";
constexpr const char* SeeLogLine = "[?] See log window to get more info";

constexpr const char* ScriptName = "batch.bat";

bool MessagesWanted()
{
    return Form3 && Form3->ShowCompilerMessages();
}

// Starts the script with a channel for its messages. False when the channel
// cannot be made or the console cannot be started so; the script is then
// started as without the option, and the caller says so in the log panel.
bool StartWithMessages(TForm1& form)
{
    auto messages = std::make_unique<CompilerMessages>(form.Memo1, &form);
    const std::string channel = messages->Channel();
    if (channel.empty() || !CurrentProcessStarter().StartWithMessages(ScriptName, channel)) {
        WinExec(ScriptName, SW_SHOW_VALUE);
        return false;
    }
    messages.release();  // the window owns it now; it goes when the console has finished
    return true;
}

// Unticked, exactly the start of old: WinExec, and nothing waited for or read.
// Returns false when messages were wanted but cannot be shown.
bool StartScript(TForm1& form)
{
    if (!MessagesWanted()) {
        // The console reports what the build does; whether it started is not looked at.
        WinExec(ScriptName, SW_SHOW_VALUE);
        return true;
    }
    return StartWithMessages(form);
}

} // namespace

void TForm1::SpeedButton8Click(TObject*)
{
    Memo1->AppendLine(SavingLine);
    RunSaveSteps(*SaveDialog1, *RichEdit1);
    Memo1->AppendLine(CompilingLine);
    WriteBuildScript(BuildCommand::Compile, BuildTarget(), BuildLanguage());
    const bool shown = StartScript(*this);
    Memo1->AppendLine(SeeLogLine);
    if (!shown)
        Memo1->AppendLine(MessagesNotShownLine);
}

void TForm1::SpeedButton9Click(TObject*)
{
    Memo1->AppendLine(SavingLine);
    RunSaveSteps(*SaveDialog1, *RichEdit1);
    Memo1->AppendLine(CompilingLine);
    Memo1->AppendLine(SeeLogLine);
    WriteBuildScript(BuildCommand::CompileAndRun, BuildTarget(), BuildLanguage());
    const bool shown = StartScript(*this);
    Memo1->AppendLine(SeeLogLine);
    if (!shown)
        Memo1->AppendLine(MessagesNotShownLine);
}

} // namespace kw
