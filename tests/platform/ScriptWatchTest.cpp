// What the console helper on Windows sends for a running build script: the
// compiler's error output as message lines up to the compile's end, the
// endings of the compiler and of the program the interpreter starts, the
// compiler's own helper processes passed over, and a compile line that
// started nothing told as such.

#include "platform/core/ScriptWatch.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace kw {
namespace {

using Kind = BuildRecord::Kind;
using EndKind = ProcessEnding::Kind;

// Bytes of the script's error output as read, which may stop in the middle of a line; the first
// case splits "warning" over two of these.
struct Errors {
    std::string bytes;
};
// A process start; isProgram marks the program the interpreter runs, and stays false for the
// compiler and its helpers.
struct Started {
    std::uint32_t id;
    bool isProgram = false;
};
// A process end, matched to its start by id.
struct Ended {
    std::uint32_t id;
    ProcessEnding ending;
};
struct ScriptDone {};
using Event = std::variant<Errors, Started, Ended, ScriptDone>;

// The record expected for one line of compiler output, without its line end.
BuildRecord Message(std::string text)
{
    return {Kind::Message, std::move(text), {}};
}

// The record expected when the compile ends, carrying its ending; Ran does the same for the
// program's run.
BuildRecord Compiled(ProcessEnding ending)
{
    return {Kind::CompileEnded, {}, ending};
}

BuildRecord Ran(ProcessEnding ending)
{
    return {Kind::ProgramEnded, {}, ending};
}

ProcessEnding Exit(int code, std::int64_t milliseconds)
{
    return {EndKind::Exited, code, milliseconds};
}

// A default ending, expected where the compile line started no process at all.
const ProcessEnding Missing{};

// Feeds the events in order to one ScriptWatch, so its state carries from event to event, and
// appends whatever records each call returns; an event that yields none adds nothing.
std::vector<BuildRecord> Watch(const std::vector<Event>& events)
{
    ScriptWatch watch;
    std::vector<BuildRecord> sent;
    for (const Event& event : events) {
        // The alternative held by the event picks, at compile time, the ScriptWatch method it goes
        // to; the final else takes ScriptDone.
        ScriptWatch::Records records = std::visit(
            [&](const auto& e) -> ScriptWatch::Records {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, Errors>)
                    return watch.ErrorOutput(e.bytes);
                else if constexpr (std::is_same_v<E, Started>)
                    return watch.ProcessStarted(e.id, e.isProgram);
                else if constexpr (std::is_same_v<E, Ended>)
                    return watch.ProcessEnded(e.id, e.ending);
                else
                    return watch.ScriptEnded();
            },
            event);
        sent.insert(sent.end(), records.begin(), records.end());
    }
    return sent;
}

struct WatchCase {
    const char* name;
    std::vector<Event> events;
    std::vector<BuildRecord> records;
};

class ScriptWatchTest : public testing::TestWithParam<WatchCase> {};

// Each case compares the whole list, so an extra or a lost record fails as much as a wrong one. In
// EndingsOfUnknownProcessesTellNothing the first process started after the compile's end is
// expected to give Ran even without isProgram, and a later one nothing.
TEST_P(ScriptWatchTest, EventsBecomeRecords)
{
    EXPECT_EQ(Watch(GetParam().events), GetParam().records);
}

// The first process started is expected to be the compiler, and only its ending gives Compiled. A
// half line is joined with the bytes that follow it. A last line without an end is sent before the
// ending. Error output after the compile's end sends nothing. An ending without a matching start
// sends nothing. Error lines with nothing started give Compiled(Missing), at the script's end or
// at a program's start. A script that ends under a running compiler yields no records, not even
// its half line.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptWatchTest,
    testing::Values(
        WatchCase{"CompileFailsWithMessages",
                  {Started{10}, Started{11}, Errors{"a.cpp:4:12: error: x\r\na.cpp:1:2: war"}, Ended{11, Exit(0, 3)},
                   Errors{"ning: y\r\n"}, Ended{10, Exit(1, 250)}, ScriptDone{}},
                  {Message("a.cpp:4:12: error: x"), Message("a.cpp:1:2: warning: y"), Compiled(Exit(1, 250))}},
        WatchCase{"LastLineWithoutEndIsSentBeforeTheEnding",
                  {Started{10}, Errors{"ld: cannot find -lfoo"}, Ended{10, Exit(1, 40)}, ScriptDone{}},
                  {Message("ld: cannot find -lfoo"), Compiled(Exit(1, 40))}},
        WatchCase{"CompileAndRun",
                  {Started{10}, Started{11}, Ended{11, Exit(0, 1)}, Ended{10, Exit(0, 900)}, Started{12, true},
                   Errors{"the program's own error output\n"}, Started{13}, Ended{13, Exit(0, 1)},
                   Ended{12, Exit(3, 1500)}, ScriptDone{}},
                  {Compiled(Exit(0, 900)), Ran(Exit(3, 1500))}},
        WatchCase{"CompilerNotFoundThenNoProgram",
                  {Errors{"'C:\\x\\g++.exe' is not recognized as an internal or external command,\r\n"}, ScriptDone{}},
                  {Message("'C:\\x\\g++.exe' is not recognized as an internal or external command,"),
                   Compiled(Missing)}},
        WatchCase{"CompilerNotFoundThenAnEarlierProgram",
                  {Errors{"not recognized\r\n"}, Started{20, true}, Ended{20, Exit(0, 5)}, ScriptDone{}},
                  {Message("not recognized"), Compiled(Missing), Ran(Exit(0, 5))}},
        WatchCase{"EndingsOfUnknownProcessesTellNothing",
                  {Ended{7, Exit(0, 1)}, Started{10}, Ended{7, Exit(0, 1)}, Ended{10, Exit(0, 2)}, Started{12},
                   Ended{12, Exit(0, 3)}, Started{14}, Ended{14, Exit(0, 4)}, ScriptDone{}},
                  {Compiled(Exit(0, 2)), Ran(Exit(0, 3))}},
        WatchCase{"ScriptEndedUnderARunningCompiler",
                  {Started{10}, Errors{"half a line"}, ScriptDone{}},
                  {}}),
    [](const testing::TestParamInfo<WatchCase>& info) { return std::string(info.param.name); });

TEST(ProgramOfScriptTest, FindsTheQuotedProgramLine)
{
    // Only the line that is one whole quoted name counts; the compile line holds quoted names too,
    // but is not taken. A script without such a line, or with only a line of two quotes, gives an
    // empty name.
    EXPECT_EQ(ProgramOfScript("path=C:\\gp2x\\bin\r\nC:\\mingw\\bin\\g++.exe -o\"C:\\a b\\x.cpp.exe\" \"C:\\a b\\x.cpp\" "
                              "-IC:\\i -LC:\\l \r\n\"C:\\a b\\x.cpp.exe\"\r\npause\r\n"),
              "C:\\a b\\x.cpp.exe");
    EXPECT_EQ(ProgramOfScript("path=C:\\gp2x\\bin\r\nC:\\mingw\\bin\\g++.exe -o\"x.exe\" \"x\" -I -L \r\npause\r\n"), "");
    EXPECT_EQ(ProgramOfScript("\"\"\r\n"), "");
    EXPECT_EQ(ProgramOfScript(""), "");
}

} // namespace
} // namespace kw
