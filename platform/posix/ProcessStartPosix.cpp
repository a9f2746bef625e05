// The POSIX stand-in for WinExec("batch.bat", 5): a terminal window, started
// detached, in which our command interpreter runs the script. The program
// neither waits for it nor hears from it again; a start that cannot be made
// is not reported to the user, only in WinExec's result.

#include "platform/core/ProcessStart.h"
#include "platform/core/text/AsciiCase.h"
#include "platform/posix/DetachedStart.h"
#include "platform/posix/ProgramSearch.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace kw {

namespace {

namespace fs = std::filesystem;

struct ScriptCandidate {
    fs::path file;
    fs::file_time_type modified;
    bool exactCase = false;
};

bool IsBetter(const ScriptCandidate& candidate, const std::optional<ScriptCandidate>& best)
{
    if (!best)
        return true;
    if (candidate.modified != best->modified)
        return candidate.modified > best->modified;
    return candidate.exactCase && !best->exactCase;
}

// File names on Windows ignore case; here several names can match. The one
// written last wins: the build has just written "Batch.bat", and an older
// "batch.bat" beside it must not run in its place. At the same time the exact
// spelling wins.
std::optional<fs::path> FindScript(const std::string& commandLine, unsigned& error)
{
    const fs::path given(commandLine);
    const fs::path folder = given.has_parent_path() ? given.parent_path() : fs::path(".");
    const std::string name = given.filename().string();
    std::error_code failure;
    fs::directory_iterator entry(folder, failure);
    if (failure) {
        error = WINEXEC_PATH_NOT_FOUND;
        return std::nullopt;
    }
    std::optional<ScriptCandidate> best;
    for (; !failure && entry != fs::directory_iterator(); entry.increment(failure)) {
        const std::string entryName = entry->path().filename().string();
        std::error_code unreadable;
        if (!EqualsIgnoringAsciiCase(entryName, name) || !entry->is_regular_file(unreadable))
            continue;
        const ScriptCandidate candidate{entry->path(), entry->last_write_time(unreadable), entryName == name};
        if (!unreadable && IsBetter(candidate, best))
            best = candidate;
    }
    if (!best) {
        error = WINEXEC_FILE_NOT_FOUND;
        return std::nullopt;
    }
    return fs::absolute(best->file, failure).lexically_normal();
}

// The terminal that Debian's alternatives choose, else plain xterm; both take
// "-T title -e program arguments...".
std::optional<fs::path> FindTerminal()
{
    for (const char* name : {"x-terminal-emulator", "xterm"}) {
        if (auto found = FindOnPath(name)) {
            std::error_code ignored;
            return fs::absolute(*found, ignored);
        }
    }
    return std::nullopt;
}

// Installed, the interpreter has a folder of its own, at a path the build
// gives from the program's folder (../libexec/kestrelwork); in the build
// folder it lies beside the program. The installed place is looked at first,
// so that a stray copy beside an installed program is never used instead.
std::optional<fs::path> FindInterpreter()
{
    std::error_code failure;
    const fs::path self = fs::read_symlink("/proc/self/exe", failure);
    if (failure)
        return std::nullopt;
    const fs::path folder = self.parent_path();
    for (const fs::path& candidate : {folder / KW_INTERPRETER_FROM_PROGRAM, folder}) {
        const fs::path interpreter = (candidate / "kestrelwork-cmd").lexically_normal();
        if (IsProgramFile(interpreter.string()))
            return interpreter;
    }
    return std::nullopt;
}

// The command line is one file name: the program passes only a bare name.
// The window is always shown, whatever `showWindow` asks.
class PosixProcessStarter : public ProcessStarter {
public:
    unsigned WinExec(const std::string& commandLine, unsigned /*showWindow*/) override
    {
        return Start(commandLine, {});
    }

    // The same terminal and interpreter, told where to send the messages.
    bool StartWithMessages(const std::string& scriptName, const std::string& channel) override
    {
        return Start(scriptName, {"--messages", channel}) == WINEXEC_STARTED;
    }

private:
    static unsigned Start(const std::string& commandLine, const std::vector<std::string>& options)
    {
        unsigned error = WINEXEC_FILE_NOT_FOUND;
        const std::optional<fs::path> script = FindScript(commandLine, error);
        if (!script)
            return error;
        const std::optional<fs::path> terminal = FindTerminal();
        const std::optional<fs::path> interpreter = FindInterpreter();
        if (!terminal || !interpreter)
            return WINEXEC_FILE_NOT_FOUND;
        std::vector<std::string> command{terminal->string(), "-T", script->string(), "-e", interpreter->string()};
        command.insert(command.end(), options.begin(), options.end());
        command.push_back(script->string());
        return StartDetached(command) ? WINEXEC_STARTED : WINEXEC_FILE_NOT_FOUND;
    }
};

} // namespace

ProcessStarter& SystemProcessStarter()
{
    static PosixProcessStarter starter;
    return starter;
}

} // namespace kw
