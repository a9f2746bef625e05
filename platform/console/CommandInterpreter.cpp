#include "platform/console/CommandInterpreter.h"

#include "platform/console/CommandLine.h"
#include "platform/console/MessageChannel.h"
#include "platform/core/text/AsciiCase.h"
#include "platform/core/text/Lines.h"
#include "platform/posix/FileDescriptor.h"
#include "platform/posix/ProgramSearch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

namespace kw {

namespace {

// A failed write is not told: the terminal is gone and nobody is left to read it.
void Print(std::string_view text)
{
    WriteAll(STDOUT_FILENO, text);
}

void PrintError(std::string_view text)
{
    WriteAll(STDERR_FILENO, text);
}

// A script started with a standard descriptor closed would otherwise have its
// own files land on 0, 1 or 2: pause would then read the script and the
// programs would write into whatever was opened last.
void EnsureStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            const int opened = ::open("/dev/null", O_RDWR);
            if (opened >= 0 && opened != fd)
                ::close(opened);
        }
    }
}

// Ctrl+C stops the program the script is running, not the script: the script
// goes on to its pause and the window stays open with the compiler's messages,
// as the Windows interpreter asks first before it ends a batch job. Programs
// get the default handling back when they start.
void IgnoreInterrupts()
{
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGQUIT, SIG_IGN);
}

bool ReadScript(const std::string& path, std::string& bytes)
{
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        PrintError("kestrelwork-cmd: cannot open " + path + ": " + std::strerror(errno) + "\n");
        return false;
    }
    if (const int error = ReadAll(file.Get(), bytes); error != 0) {
        PrintError("kestrelwork-cmd: cannot read " + path + ": " + std::strerror(error) + "\n");
        return false;
    }
    return true;
}

// The prompt is the current directory followed by ">", as the Windows
// interpreter shows it; when the directory is gone, ">" alone.
std::string Prompt()
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return (error ? std::string() : folder.string()) + ">";
}

// The script names the cross-compiler's folder only; the standard folders
// follow it so that a compiler driver still finds its assembler and linker.
void SetPath(const std::string& value)
{
    const std::string standard = StandardProgramFolders();
    const std::string path = value.empty() ? standard : standard.empty() ? value : value + ":" + standard;
    ::setenv("PATH", path.c_str(), 1);
}

void ShowPath()
{
    const char* path = std::getenv("PATH");
    Print(std::string("PATH=") + (path ? path : "") + "\n");
}

// Raw input on a terminal for the lifetime of the object: one key, no Enter,
// no echo. Keys typed before the prompt are dropped, so that a key pressed
// while the compiler ran does not close the window before its messages are
// read. Ctrl+C counts as a key here, which keeps the terminal's settings
// always restored.
class RawTerminalInput {
public:
    RawTerminalInput()
    {
        if (!::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &saved_) != 0)
            return;
        termios raw = saved_;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        active_ = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0;
    }
    ~RawTerminalInput()
    {
        if (active_)
            ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    }
    RawTerminalInput(const RawTerminalInput&) = delete;
    RawTerminalInput& operator=(const RawTerminalInput&) = delete;

private:
    termios saved_{};
    bool active_ = false;
};

// Reads exactly one byte, so that what follows stays for the next program.
void ReadOneByte()
{
    char key = 0;
    while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
    }
}

// The terminal is raw before the prompt shows, so a key pressed once it is
// seen always counts.
void Pause()
{
    {
        const RawTerminalInput raw;
        Print("Press any key to continue . . . ");
        ReadOneByte();
    }
    Print("\n");
}

std::optional<std::string> FindAsWrittenOrWithoutExe(const std::string& file)
{
    if (IsProgramFile(file))
        return file;
    if (EndsWithIgnoringAsciiCase(file, ".exe")) {
        const std::string bare = file.substr(0, file.size() - 4);
        if (IsProgramFile(bare))
            return bare;
    }
    return std::nullopt;
}

std::optional<std::string> FindProgram(std::string word)
{
    std::replace(word.begin(), word.end(), '\\', '/');
    if (word.find('/') != std::string::npos)
        return FindAsWrittenOrWithoutExe(word);
    return FindOnPath(word, FindAsWrittenOrWithoutExe);
}

// Owns the attributes that give a started program the default handling of
// the signals the interpreter ignores, and an empty signal mask.
class SpawnAttributes {
public:
    SpawnAttributes()
    {
        ::posix_spawnattr_init(&attributes_);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGQUIT);
        ::posix_spawnattr_setsigdefault(&attributes_, &defaults);
        sigset_t mask;
        sigemptyset(&mask);
        ::posix_spawnattr_setsigmask(&attributes_, &mask);
        ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
    ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    const posix_spawnattr_t* Get() const { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
};

// "0.25 s", "12.3 s", "2 min 5 s": enough to tell a quick run from a slow one.
std::string Duration(std::chrono::steady_clock::duration length)
{
    const double seconds = std::chrono::duration<double>(length).count();
    char text[64];
    if (seconds < 10)
        std::snprintf(text, sizeof text, "%.2f s", seconds);
    else if (seconds < 60)
        std::snprintf(text, sizeof text, "%.1f s", seconds);
    else
        std::snprintf(text, sizeof text, "%d min %d s", static_cast<int>(seconds) / 60, static_cast<int>(seconds) % 60);
    return text;
}

// How the program ended: its exit code, or the signal that ended it by name.
std::string Ending(int status)
{
    if (WIFEXITED(status))
        return "exited with code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const char* name = ::strsignal(signal);
        std::string text = "was ended by signal " + std::to_string(signal) + " (" + (name ? name : "unknown") + ")";
        if (WCOREDUMP(status))
            text += ", core dumped";
        return text;
    }
    return "ended with status " + std::to_string(status);
}

struct Finished {
    int status = 0;
    std::chrono::steady_clock::duration length{};
};

// Starts the program with the given descriptor changes (none: it shares
// this terminal). Nothing when it could not be started, which is told.
std::optional<pid_t> Spawn(const std::string& file, const std::vector<std::string>& arguments,
                           const posix_spawn_file_actions_t* actions)
{
    std::vector<std::string> words{file};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    const SpawnAttributes attributes;
    pid_t child = 0;
    const int error = ::posix_spawn(&child, file.c_str(), actions, attributes.Get(), argv.data(), environ);
    if (error != 0) {
        PrintError("'" + file + "' could not be started: " + std::strerror(error) + "\n");
        return std::nullopt;
    }
    return child;
}

std::optional<Finished> Wait(pid_t child, std::chrono::steady_clock::time_point started)
{
    int status = 0;
    pid_t waited = 0;
    while ((waited = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    if (waited != child)
        return std::nullopt;
    return Finished{status, std::chrono::steady_clock::now() - started};
}

// One line tells the user how the program ended, since a console that only
// shows a crashed program's silence explains nothing.
void TellEnding(const std::string& word, const Finished& finished)
{
    Print("'" + word + "' " + Ending(finished.status) + " after " + Duration(finished.length) + ".\n");
}

// Runs the program in this terminal and waits for it. The script goes on
// whatever its exit status, as it has no test of any line's result.
std::optional<Finished> RunAndWait(const std::string& word, const std::string& file,
                                   const std::vector<std::string>& arguments)
{
    const auto started = std::chrono::steady_clock::now();
    const std::optional<pid_t> child = Spawn(file, arguments, nullptr);
    if (!child)
        return std::nullopt;
    const std::optional<Finished> finished = Wait(*child, started);
    if (finished)
        TellEnding(word, *finished);
    return finished;
}

ProcessEnding EndingRecord(const Finished& finished)
{
    ProcessEnding ending;
    ending.milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(finished.length).count();
    if (WIFSIGNALED(finished.status)) {
        ending.kind = ProcessEnding::Kind::Signalled;
        ending.code = WTERMSIG(finished.status);
    } else {
        ending.kind = ProcessEnding::Kind::Exited;
        ending.code = WIFEXITED(finished.status) ? WEXITSTATUS(finished.status) : finished.status;
    }
    return ending;
}

// A pseudo terminal of the real terminal's size that passes bytes through
// unchanged (no added carriage returns), so the compiler sees a terminal
// and keeps its colours, and what it writes reaches the real terminal as
// written.
bool OpenPassThroughTerminal(int& master, int& slave)
{
    winsize size{};
    const bool sized = ::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0;
    if (::openpty(&master, &slave, nullptr, nullptr, sized ? &size : nullptr) != 0)
        return false;
    termios modes{};
    if (::tcgetattr(slave, &modes) == 0) {
        modes.c_oflag &= static_cast<tcflag_t>(~OPOST);
        ::tcsetattr(slave, TCSANOW, &modes);
    }
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    return true;
}

// Copies everything the compiler writes to the real terminal and sends each
// whole line to the program, until the last writer has closed its end.
void Relay(int master, MessageChannel& channel)
{
    MessageLineSplitter splitter;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t got = ::read(master, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        const std::string_view bytes(buffer.data(), static_cast<std::size_t>(got));
        WriteAll(STDOUT_FILENO, bytes);
        for (std::string& line : splitter.Feed(bytes))
            channel.Send({BuildRecord::Kind::Message, std::move(line), {}});
    }
    if (std::optional<std::string> last = splitter.Finish())
        channel.Send({BuildRecord::Kind::Message, std::move(*last), {}});
}

class SpawnFileActions {
public:
    SpawnFileActions() { ::posix_spawn_file_actions_init(&actions_); }
    ~SpawnFileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    SpawnFileActions(const SpawnFileActions&) = delete;
    SpawnFileActions& operator=(const SpawnFileActions&) = delete;

    void Duplicate(int from, int to) { ::posix_spawn_file_actions_adddup2(&actions_, from, to); }
    const posix_spawn_file_actions_t* Get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// The compiler with its output on a pseudo terminal that we relay; its
// input stays the real terminal's.
std::optional<Finished> RunCompilerWithMessages(const std::string& word, const std::string& file,
                                                const std::vector<std::string>& arguments, MessageChannel& channel)
{
    int master = -1;
    int slave = -1;
    if (!OpenPassThroughTerminal(master, slave))
        return RunAndWait(word, file, arguments);
    const FileDescriptor ours(master);
    std::optional<pid_t> child;
    const auto started = std::chrono::steady_clock::now();
    {
        const FileDescriptor theirs(slave);
        SpawnFileActions actions;
        actions.Duplicate(slave, STDOUT_FILENO);
        actions.Duplicate(slave, STDERR_FILENO);
        child = Spawn(file, arguments, actions.Get());
    }
    if (!child)
        return std::nullopt;
    Relay(ours.Get(), channel);
    const std::optional<Finished> finished = Wait(*child, started);
    if (finished)
        TellEnding(word, *finished);
    return finished;
}

// The compilers the build script calls, by the last part of the program
// word without ".exe", in any case.
bool IsBuildCompiler(const std::string& program)
{
    std::string name = program.substr(program.find_last_of("\\/") + 1);
    if (EndsWithIgnoringAsciiCase(name, ".exe"))
        name.resize(name.size() - 4);
    for (const char* compiler : {"g++", "gcc", "arm-linux-g++", "arm-linux-gcc"}) {
        if (EqualsIgnoringAsciiCase(name, compiler))
            return true;
    }
    return false;
}

// The build script names the compiler as the folder setting, a backslash
// and the program: a word with no other backslash than its first comes from
// an empty folder. Any other folder is one the user gave (a root-relative
// "\tools\bin" among them) that does not hold the compiler.
void ExplainMissingCompiler(const std::string& program)
{
    if (program.starts_with('\\') && program.find_first_of("\\/", 1) == std::string::npos) {
        PrintError("The compiler folder is empty: right-click the console picture, choose \"Enviroment Options\" "
                   "and press \"AutoConfig Module\" to find a compiler.\n");
        return;
    }
    if (!IsBuildCompiler(program))
        return;
    const std::string folder = program.substr(0, program.find_last_of("\\/"));
    PrintError("The compiler folder \"" + folder + "\" does not hold this compiler: right-click the console picture, "
               "choose \"Enviroment Options\" and correct the folder, or press \"AutoConfig Module\" to find a "
               "compiler.\n");
}

// A compile line whose source word is "" was written before any file was
// opened: the compiler's complaint alone does not say why.
void ExplainEmptySource(const ProgramCall& call)
{
    const bool emptyWord = std::find(call.arguments.begin(), call.arguments.end(), std::string()) != call.arguments.end();
    if (emptyWord && IsBuildCompiler(call.program))
        PrintError("No source file was opened: Compile builds the file opened with Open, so open your saved source "
                   "file first.\n");
}

// With a channel, a compile line's output is also sent line by line and its
// end reported; any other program runs exactly as without one, and only its
// end is reported.
void RunProgram(const ProgramCall& call, MessageChannel& channel)
{
    const bool compile = IsBuildCompiler(call.program);
    const std::optional<std::string> file = FindProgram(call.program);
    std::optional<Finished> finished;
    if (!file) {
        PrintError("'" + call.program + "' is not recognized as an internal or external command,\n"
                   "operable program or batch file.\n");
        ExplainMissingCompiler(call.program);
    } else if (compile && channel.IsOpen()) {
        finished = RunCompilerWithMessages(call.program, *file, call.arguments, channel);
    } else {
        finished = RunAndWait(call.program, *file, call.arguments);
    }
    ExplainEmptySource(call);
    const BuildRecord::Kind kind = compile ? BuildRecord::Kind::CompileEnded : BuildRecord::Kind::ProgramEnded;
    channel.Send({kind, {}, finished ? EndingRecord(*finished) : ProcessEnding{}});
}

// Built by appending in order: writing it as "\n" + Prompt() + ... would
// insert at the front of the prompt's string, and GCC 12 at -O3 then warns
// of an overlapping copy that cannot happen (-Wrestrict).
std::string EchoedLine(const std::string& line)
{
    std::string echoed = "\n";
    echoed += Prompt();
    echoed += line;
    echoed += '\n';
    return echoed;
}

void RunLine(const std::string& line, MessageChannel& channel)
{
    const ScriptCommand command = ParseScriptLine(line);
    // With echo on, the interpreter shows every line after a blank line and
    // the prompt; empty and blank-only lines show nothing.
    if (command.echo)
        Print(EchoedLine(line));
    switch (command.kind) {
    case ScriptCommand::Kind::Nothing:
        break;
    case ScriptCommand::Kind::SetPath:
        SetPath(command.pathValue);
        break;
    case ScriptCommand::Kind::ShowPath:
        ShowPath();
        break;
    case ScriptCommand::Kind::Pause:
        Pause();
        break;
    case ScriptCommand::Kind::Run:
        RunProgram(command.call, channel);
        break;
    }
}

} // namespace

int RunScriptFile(const std::string& scriptPath, const std::string& messageChannel)
{
    EnsureStandardDescriptors();
    IgnoreInterrupts();
    std::string bytes;
    if (!ReadScript(scriptPath, bytes))
        return 1;
    // A channel that cannot be reached leaves the script as it runs without one.
    MessageChannel channel = messageChannel.empty() ? MessageChannel() : MessageChannel(messageChannel);
    for (const std::string_view line : SplitLines(bytes))
        RunLine(std::string(line), channel);
    return 0;
}

} // namespace kw
