// Real scripts through the built kestrelwork-cmd, with its output captured.

#include "platform/posix/ProgramSearch.h"
#include "tests/console/ProcessHelpers.h"
#include "tests/support/TempFolder.h"

#include "platform/core/BuildMessages.h"
#include "platform/posix/FileDescriptor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <termios.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace kw::test {
namespace {

namespace fs = std::filesystem;

struct Finished {
    std::string output;  // standard output and standard error, interleaved as written
    int status = -1;
};

// Runs the interpreter on `script` in the current directory. Standard input
// is a file holding `input`, or closed when there is none.
Finished RunInterpreter(const TempFolder& folder, const fs::path& script, const std::optional<std::string>& input,
                        const std::vector<std::string>& options = {})
{
    const fs::path out = folder / "interpreter.out";
    const fs::path in = folder / "interpreter.in";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input) {
        WriteFileBytes(in, *input);
        posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    } else {
        posix_spawn_file_actions_addclose(&actions, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);

    std::string program = BesideTestProgram("kestrelwork-cmd").string();
    std::string scriptPath = script.string();
    std::vector<std::string> words = options;
    std::vector<char*> argv{program.data()};
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(scriptPath.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int error = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Finished finished;
    if (error != 0)
        return finished;
    int status = 0;
    waitpid(child, &status, 0);
    finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    finished.output = ReadFileBytes(out);
    return finished;
}

std::string Join(const std::vector<std::string>& lines, const std::string& end)
{
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + end;
    return bytes;
}

// The run time that the line after each program gives ("0.25 s",
// "2 min 5 s"), as "T": it differs from run to run.
std::string WithoutTimes(const std::string& output)
{
    const std::string marker = " after ";
    std::string result;
    std::size_t at = 0;
    for (;;) {
        const std::size_t found = output.find(marker, at);
        if (found == std::string::npos)
            return result + output.substr(at);
        const std::size_t start = found + marker.size();
        const std::size_t end = output.find(" s.\n", start);
        result += output.substr(at, start - at);
        at = start;
        if (end != std::string::npos && end > start && output.find_first_not_of("0123456789. min", start) >= end) {
            result += "T.\n";
            at = end + 4;
        }
    }
}

// The line after a program that ran.
std::string Ended(const std::string& word, const std::string& how = "exited with code 0")
{
    return "'" + word + "' " + how + " after T.\n";
}

class InterpreterTest : public testing::Test {
protected:
    Finished Run(const std::vector<std::string>& lines, const std::optional<std::string>& input = "",
                 const std::string& lineEnd = "\r\n")
    {
        WriteFileBytes(script_, Join(lines, lineEnd));
        return RunInterpreter(folder_, script_, input);
    }
    std::string Echo(const std::string& line) const { return "\n" + prompt_ + line + "\n"; }

    TempFolder folder_;
    ScopedCurrentDirectory here_{folder_.Path()};
    std::string prompt_ = fs::current_path().string() + ">";
    fs::path script_ = folder_ / "Batch.bat";
};

class LineEndTest : public InterpreterTest, public testing::WithParamInterface<const char*> {};

// Echo with the prompt for every line that holds something; blank lines and
// "@" lines show nothing, and the line end never reaches an argument.
TEST_P(LineEndTest, EchoesLinesAfterThePromptAndRunsThem)
{
    const std::string call = R"(/usr/bin/printf "[%s]\n" a "b c")";
    const Finished finished = Run({call, "", "  \t", "@", "@/usr/bin/printf quiet"}, "", GetParam());

    EXPECT_EQ(WithoutTimes(finished.output),
              Echo(call) + "[a]\n[b c]\n" + Ended("/usr/bin/printf") + "quiet" + Ended("/usr/bin/printf"));
    EXPECT_EQ(finished.status, 0);
}

INSTANTIATE_TEST_SUITE_P(CrLfAndLf, LineEndTest, testing::Values("\r\n", "\n"));

struct PathCase {
    const char* line;
    std::string value;  // what comes before the standard folders
};

class PathTest : public InterpreterTest, public testing::WithParamInterface<PathCase> {};

// Programs see the new search path, and a word without a folder is looked up
// on it, also with its ".exe" removed.
TEST_P(PathTest, SetsTheSearchPathFollowedByTheStandardFolders)
{
    const std::string expected = GetParam().value + StandardProgramFolders();
    const Finished finished = Run({GetParam().line, "printenv.exe PATH", "path"});

    EXPECT_NE(finished.output.find(Echo("printenv.exe PATH") + expected + "\n"), std::string::npos) << finished.output;
    EXPECT_NE(finished.output.find(Echo("path") + "PATH=" + expected + "\n"), std::string::npos) << finished.output;
}

INSTANTIATE_TEST_SUITE_P(Forms, PathTest, testing::Values(
    PathCase{"path=/opt/arm gcc/bin", "/opt/arm gcc/bin:"},
    PathCase{"PATH /opt/arm", "/opt/arm:"},
    PathCase{"Path=", ""}));

// The script as the build writes it on POSIX: g++ named with a backslash and
// ".exe", the search path set to a folder without any tools, so the compiler
// must find its assembler and linker in the standard folders.
TEST_F(InterpreterTest, CompilesAndRunsAProgramFromTheBuildScript)
{
    fs::create_directory(folder_ / "armgcc");
    const std::string source = (folder_ / "hello.cpp").string();
    WriteFileBytes(source, "#include <cstdio>\nint main() { std::puts(\"Hello from the script\"); }\n");

    const Finished finished = Run({
        "path=" + (folder_ / "armgcc").string(),
        R"(/usr/bin\g++.exe -o")" + source + R"(.exe" ")" + source + R"(" -I/usr/include -L/usr/lib )",
        "\"" + source + ".exe\"",
        "pause",
    });

    EXPECT_TRUE(fs::exists(source + ".exe")) << finished.output;
    const std::string tail = Echo("\"" + source + ".exe\"") + "Hello from the script\n" + Ended(source + ".exe") +
                             Echo("pause") + "Press any key to continue . . . \n";
    EXPECT_TRUE(WithoutTimes(finished.output).ends_with(tail)) << finished.output;
}

struct PauseCase {
    const char* name;
    std::optional<std::string> input;
    std::string leftForTheNextProgram;
};

class PauseTest : public InterpreterTest, public testing::WithParamInterface<PauseCase> {};

// pause takes exactly one byte, or returns at the end of input, and the
// script goes on; the next program reads what is left.
TEST_P(PauseTest, WaitsForOneKeyOrTheEndOfInput)
{
    const Finished finished = Run({"pause", "/bin/cat"}, GetParam().input);

    EXPECT_EQ(WithoutTimes(finished.output), Echo("pause") + "Press any key to continue . . . \n" + Echo("/bin/cat") +
                                                 GetParam().leftForTheNextProgram + Ended("/bin/cat"));
}

INSTANTIATE_TEST_SUITE_P(Inputs, PauseTest, testing::Values(
    PauseCase{"Key", "xy", "y"},
    PauseCase{"EndOfInput", "", ""},
    PauseCase{"ClosedInput", std::nullopt, ""}),
    [](const testing::TestParamInfo<PauseCase>& info) { return info.param.name; });

// Reads from a terminal's master side until `wanted` has shown, at most `limit`.
std::string ReadUntil(int master, const std::string& wanted, std::chrono::milliseconds limit)
{
    std::string shown;
    const auto end = std::chrono::steady_clock::now() + limit;
    pollfd ready{master, POLLIN, 0};
    char buffer[256];
    while (shown.find(wanted) == std::string::npos && std::chrono::steady_clock::now() < end) {
        if (poll(&ready, 1, 100) != 1)
            continue;
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0)
            break;
        shown.append(buffer, static_cast<std::size_t>(got));
    }
    return shown;
}

bool ExitsWithin(pid_t child, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(child, nullptr, WNOHANG) == child)
            return true;
        usleep(20000);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return false;
}

// In a terminal one key is enough, without Enter, and the terminal is left
// as it was found.
TEST_F(InterpreterTest, PauseOnATerminalTakesOneKeyAndRestoresTheTerminal)
{
    WriteFileBytes(script_, "pause\r\n");
    std::string program = BesideTestProgram("kestrelwork-cmd").string();
    std::string scriptPath = script_.string();
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child == 0) {
        char* argv[] = {program.data(), scriptPath.data(), nullptr};
        execv(argv[0], argv);
        _exit(127);
    }
    ASSERT_GT(child, 0);

    const std::string shown = ReadUntil(master, "Press any key to continue . . . ", std::chrono::seconds(10));
    ASSERT_TRUE(shown.ends_with("Press any key to continue . . . ")) << shown;
    ASSERT_EQ(write(master, "k", 1), 1);

    EXPECT_TRUE(ExitsWithin(child, std::chrono::seconds(10)));
    termios settings{};
    ASSERT_EQ(tcgetattr(master, &settings), 0);
    EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG), static_cast<tcflag_t>(ICANON | ECHO | ISIG));
    close(master);
}

// What the console says after a line that cannot do what the user meant:
// the system's words for a program that is not there, then, for the lines
// the build writes, what to do about it.
struct ExplainedCase {
    const char* name;
    std::string line;
    // The output after the line's echo; "..." stands for what the compiler
    // itself wrote, which is its own business.
    std::string after;
};

const std::string NotFound = " is not recognized as an internal or external command,\n"
                             "operable program or batch file.\n";
const std::string EmptyFolderHint =
    "The compiler folder is empty: right-click the console picture, choose \"Enviroment Options\" "
    "and press \"AutoConfig Module\" to find a compiler.\n";
const std::string NoSourceHint =
    "No source file was opened: Compile builds the file opened with Open, so open your saved source file first.\n";

std::string WrongFolderHint(const std::string& folder)
{
    return "The compiler folder \"" + folder + "\" does not hold this compiler: right-click the console picture, "
           "choose \"Enviroment Options\" and correct the folder, or press \"AutoConfig Module\" to find a "
           "compiler.\n";
}

class ExplainedTest : public InterpreterTest, public testing::WithParamInterface<ExplainedCase> {};

TEST_P(ExplainedTest, SaysWhyAndGoesOn)
{
    const ExplainedCase& explained = GetParam();
    const Finished finished = Run({explained.line, "/bin/echo after"});

    const std::string output = WithoutTimes(finished.output);
    const std::string echo = Echo(explained.line);
    const std::string tail = Echo("/bin/echo after") + "after\n" + Ended("/bin/echo");
    ASSERT_TRUE(output.starts_with(echo) && output.ends_with(tail)) << output;
    const std::string between = output.substr(echo.size(), output.size() - echo.size() - tail.size());
    const std::size_t elided = explained.after.find("...");
    if (elided == std::string::npos) {
        EXPECT_EQ(between, explained.after);
    } else {
        EXPECT_TRUE(between.starts_with(explained.after.substr(0, elided)) &&
                    between.ends_with(explained.after.substr(elided + 3)))
            << between;
    }
    EXPECT_EQ(finished.status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExplainedTest,
    testing::Values(
        ExplainedCase{"WindowsPath", R"(C:\tools\nosuch.exe -x)", R"('C:\tools\nosuch.exe')" + NotFound},
        ExplainedCase{"BareName", "nosuch-kw-program", "'nosuch-kw-program'" + NotFound},
        // An empty compiler folder leaves the compiler's name with a backslash in front.
        ExplainedCase{"EmptyFolder", R"(\g++.exe -o"hello.cpp.exe" "hello.cpp" -I -L )",
                      R"('\g++.exe')" + NotFound + EmptyFolderHint},
        // A root-relative folder is a folder the user gave, not an empty one.
        ExplainedCase{"RootRelativeFolder", R"(\kw-no-such-tools\bin\arm-linux-gcc.exe -o"a.c.gpe" "a.c" -I -L )",
                      R"('\kw-no-such-tools\bin\arm-linux-gcc.exe')" + NotFound +
                          WrongFolderHint(R"(\kw-no-such-tools\bin)")},
        ExplainedCase{"FolderWithoutTheCompiler", R"(/tmp\g++.exe -o"a.cpp.exe" "a.cpp" -I -L )",
                      R"('/tmp\g++.exe')" + NotFound + WrongFolderHint("/tmp")},
        // A program that is no compiler of the build gets the system's words only.
        ExplainedCase{"OtherProgramInAFolder", R"(\kw-no-such-tools\make.exe all)",
                      R"('\kw-no-such-tools\make.exe')" + NotFound},
        // Before any Open the source word is "": the compiler runs and complains.
        ExplainedCase{"EmptySource", R"(/usr/bin\g++.exe -o".exe" "" -I/usr/include -L/usr/lib )",
                      "..." + Ended(R"(/usr/bin\g++.exe)", "exited with code 1") + NoSourceHint},
        ExplainedCase{"EmptySourceAndFolder", R"(\gcc.exe -o".exe" "" -I -L )",
                      R"('\gcc.exe')" + NotFound + EmptyFolderHint + NoSourceHint},
        // An empty argument of another program is no missing source.
        ExplainedCase{"EmptyArgumentOfAnotherProgram", R"(/usr/bin/printf "[%s]\n" "")",
                      "[]\n" + Ended("/usr/bin/printf")}),
    [](const testing::TestParamInfo<ExplainedCase>& info) { return std::string(info.param.name); });

struct EndingCase {
    const char* name;
    const char* line;
    const char* word;
    const char* how;
};

class EndingTest : public InterpreterTest, public testing::WithParamInterface<EndingCase> {};

// After each program, one line says how it ended, and the script goes on.
TEST_P(EndingTest, TellsHowTheProgramEndedAndGoesOn)
{
    const Finished finished = Run({GetParam().line, "/bin/echo next"});

    const std::string expected = Echo(GetParam().line) + "'" + GetParam().word + "' " + GetParam().how;
    EXPECT_TRUE(WithoutTimes(finished.output).starts_with(expected)) << finished.output;
    EXPECT_TRUE(WithoutTimes(finished.output).ends_with(Echo("/bin/echo next") + "next\n" + Ended("/bin/echo")))
        << finished.output;
}

INSTANTIATE_TEST_SUITE_P(Endings, EndingTest, testing::Values(
    EndingCase{"Success", "/bin/true", "/bin/true", "exited with code 0 after T.\n"},
    EndingCase{"Failure", R"(/bin/sh -c "exit 3")", "/bin/sh", "exited with code 3 after T.\n"},
    EndingCase{"Crash", R"(/bin/sh -c "kill -SEGV $$")", "/bin/sh", "was ended by signal 11 (Segmentation fault)"},
    EndingCase{"Killed", R"(/bin/sh -c "kill -KILL $$")", "/bin/sh", "was ended by signal 9 (Killed) after T.\n"}),
    [](const testing::TestParamInfo<EndingCase>& info) { return info.param.name; });

// The time given is the program's own run, not the script's.
TEST_F(InterpreterTest, TellsHowLongTheProgramRan)
{
    const Finished finished = Run({"/bin/sleep 0.3"});

    const std::string line = "'/bin/sleep' exited with code 0 after ";
    const std::size_t at = finished.output.rfind(line);
    ASSERT_NE(at, std::string::npos) << finished.output;
    const std::string time = finished.output.substr(at + line.size());
    ASSERT_TRUE(time.size() == 8 && time.ends_with(" s.\n") && time[1] == '.') << finished.output;
    EXPECT_GE(std::stod(time), 0.3);
    EXPECT_LT(std::stod(time), 10.0);
}

TEST_F(InterpreterTest, FailsWhenTheScriptCannotBeRead)
{
    const Finished finished = RunInterpreter(folder_, folder_ / "missing.bat", "");

    EXPECT_EQ(finished.status, 1);
    EXPECT_NE(finished.output.find("missing.bat"), std::string::npos);
}

// With a message channel: a fake compiler that writes in colour when it is
// on a terminal, then a line without an end, and fails; then a program.
class MessagesTest : public InterpreterTest {
protected:
    void SetUp() override
    {
        fs::create_directory(folder_ / "bin");
        WriteFileBytes(folder_ / "bin" / "g++", "#!/bin/sh\n"
                                                "if [ -t 2 ]; then on=terminal; else on=file; fi\n"
                                                "printf '\\033[01;31ma.cpp:1:2: error: on a %s\\033[m\\n' $on >&2\n"
                                                "printf 'unfinished' >&2\n"
                                                "exit 3\n");
        fs::permissions(folder_ / "bin" / "g++", fs::perms::owner_all);
        WriteFileBytes(script_, Join({(folder_ / "bin").string() + "\\g++.exe -o\"a.exe\" \"a.cpp\"", "/bin/echo run",
                                      "pause"},
                                     "\r\n"));
    }

    // The console's output, without the lines that differ from run to run.
    Finished RunWith(const std::vector<std::string>& options)
    {
        Finished finished = RunInterpreter(folder_, script_, "", options);
        finished.output = WithoutTimes(finished.output);
        return finished;
    }

    fs::path socket_ = folder_ / "channel";
};

TEST_F(MessagesTest, SendsTheCompilersLinesAndTheEndingsWhileTheConsoleShowsAll)
{
    const FileDescriptor server(socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket_.c_str());
    ASSERT_EQ(bind(server.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(server.Get(), 1), 0);

    const Finished finished = RunWith({"--messages", socket_.string()});
    EXPECT_EQ(finished.status, 0);
    // The compiler saw a terminal; its bytes reached the console unchanged.
    EXPECT_NE(finished.output.find("\033[01;31ma.cpp:1:2: error: on a terminal\033[m\nunfinished"), std::string::npos)
        << finished.output;
    EXPECT_NE(finished.output.find("Press any key to continue . . . "), std::string::npos);

    const FileDescriptor channel(accept(server.Get(), nullptr, nullptr));
    ASSERT_TRUE(channel.IsOpen());
    std::string bytes;
    ASSERT_EQ(ReadAll(channel.Get(), bytes), 0);
    BuildRecordParser parser;
    std::vector<BuildRecord> records = parser.Feed(bytes);
    ASSERT_EQ(records.size(), 4u) << bytes;
    EXPECT_EQ(records[0], (BuildRecord{BuildRecord::Kind::Message, "a.cpp:1:2: error: on a terminal", {}}));
    EXPECT_EQ(records[1], (BuildRecord{BuildRecord::Kind::Message, "unfinished", {}}));
    EXPECT_EQ(records[2].kind, BuildRecord::Kind::CompileEnded);
    EXPECT_EQ(records[2].ending.kind, ProcessEnding::Kind::Exited);
    EXPECT_EQ(records[2].ending.code, 3);
    EXPECT_EQ(records[3].kind, BuildRecord::Kind::ProgramEnded);
    EXPECT_EQ(records[3].ending.code, 0);
}

// A channel that cannot be reached leaves the script exactly as without one.
TEST_F(MessagesTest, UnreachableChannelChangesNothing)
{
    const Finished without = RunWith({});
    const Finished unreachable = RunWith({"--messages", (folder_ / "nobody-listens").string()});
    EXPECT_EQ(unreachable.status, without.status);
    EXPECT_EQ(unreachable.output, without.output);
    EXPECT_NE(without.output.find("error: on a file"), std::string::npos) << without.output;
}

} // namespace
} // namespace kw::test
