// The records a build sends to the program: what the console's side makes of
// a compiler's terminal output, how records cross in pieces of any size, and
// the message lines' severity and place. Memory stays bounded for lines of
// any length.

#include "platform/core/BuildMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kw {
namespace {

using Kind = BuildRecord::Kind;
using EndKind = ProcessEnding::Kind;

// Feed gives only the lines ended by a newline. Finish then gives the unfinished rest: for
// "done\nhalf", Feed yields "done" and Finish yields "half". For empty output, NothingAtAll
// expects no lines at all, so Finish must give nothing when no bytes are pending.
std::vector<std::string> Split(const std::string& output)
{
    MessageLineSplitter splitter;
    std::vector<std::string> lines = splitter.Feed(output);
    if (std::optional<std::string> last = splitter.Finish())
        lines.push_back(*last);
    return lines;
}

struct SplitCase {
    const char* name;
    std::string output;
    std::vector<std::string> lines;
};

class SplitterTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitterTest, TerminalOutputBecomesMessageLines)
{
    EXPECT_EQ(Split(GetParam().output), GetParam().lines);
}

// 100 bytes past the cap, so each test that uses it can check that exactly MaxMessageBytes bytes
// are kept and CutLineMarker follows them.
const std::string Long(MaxMessageBytes + 100, 'x');

// The name lambda makes each case's name the test's suffix, so names must stay unique and made of
// letters only. BinaryBytesKeptAsBytes needs the length 5 because of the embedded NUL. Its
// expected line shows the NUL dropped as a control and the newline ending the line, while 0xFF and
// 0xFE pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Outputs, SplitterTest,
    testing::Values(
        SplitCase{"Plain", "a.cpp:1:2: error: x\nnext\n", {"a.cpp:1:2: error: x", "next"}},
        SplitCase{"ColoursRemoved", "\x1b[01m\x1b[Ka.cpp:1:2:\x1b[m\x1b[K \x1b[01;31m\x1b[Kerror: \x1b[m\x1b[Kx\n",
                  {"a.cpp:1:2: error: x"}},
        SplitCase{"HyperlinkRemoved", "see \x1b]8;;https://gcc.gnu.org/x\x1b\\[-Wcpp]\x1b]8;;\x1b\\ here\n",
                  {"see [-Wcpp] here"}},
        SplitCase{"CarriageReturnsAndControlsDropped", "one\r\ntw\x01o\x7f\tthree\r\n", {"one", "two\tthree"}},
        SplitCase{"UnfinishedLastLine", "done\nhalf", {"done", "half"}},
        SplitCase{"EmptyLinesKept", "\n\n", {"", ""}},
        SplitCase{"NothingAtAll", "", {}},
        SplitCase{"LongLineCut", Long + "\nshort\n",
                  {std::string(MaxMessageBytes, 'x') + std::string(CutLineMarker), "short"}},
        SplitCase{"BinaryBytesKeptAsBytes", std::string("\xff\xfe\x00z\n", 5), {"\xff\xfez"}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

// 50 MiB with no newline: no Feed returns a line. At the newline, the single line is only the
// first MaxMessageBytes bytes plus the marker, so the rest was never kept.
TEST(SplitterTest, BoundedWhateverTheLineLength)
{
    MessageLineSplitter splitter;
    const std::string chunk(1 << 20, 'y');
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(splitter.Feed(chunk).empty());
    const std::vector<std::string> lines = splitter.Feed("\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), MaxMessageBytes + CutLineMarker.size());
}

TEST(RecordsTest, EveryKindCrossesInPiecesOfAnySize)
{
    // Empty and tab-led texts check that nothing trims or drops them. The endings cover Exited,
    // Signalled and NotStarted, with zero and non-zero numbers.
    const std::vector<BuildRecord> sent{
        {Kind::Message, "a.cpp:4:12: error: 'x' was not declared", {}},
        {Kind::Message, "", {}},
        {Kind::Message, "\ttabbed", {}},
        {Kind::CompileEnded, {}, {EndKind::Exited, 1, 523}},
        {Kind::CompileEnded, {}, {EndKind::Signalled, 9, 12}},
        {Kind::CompileEnded, {}, {EndKind::NotStarted, 0, 0}},
        {Kind::ProgramEnded, {}, {EndKind::Exited, 0, 3000}},
    };
    std::string stream;
    for (const BuildRecord& record : sent)
        stream += EncodeRecord(record);
    // With pieces of 1, every record is split at every byte; 3 and 7 cross record boundaries at
    // other offsets; the whole stream checks the case of no splitting.
    for (const std::size_t piece : {std::size_t(1), std::size_t(3), std::size_t(7), stream.size()}) {
        BuildRecordParser parser;
        std::vector<BuildRecord> received;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            // substr clamps the last piece to what remains, so the stream's tail may be shorter
            // than `piece`. The parser must hold a partial record until a later Feed completes it.
            for (BuildRecord& record : parser.Feed(std::string_view(stream).substr(at, piece)))
                received.push_back(std::move(record));
        }
        EXPECT_EQ(received, sent) << "pieces of " << piece;
    }
}

TEST(RecordsTest, MessageTextIsCleanedAndCappedWhenSent)
{
    // The text's newline must not end the record early, so the record's only '\n' is its
    // terminator. The parser gets back "abx" because the newline and escape are dropped before the
    // cap. The length then shows the cap applied to the cleaned text.
    const std::string sent = EncodeRecord({Kind::Message, "a\nb\x1b" + Long, {}});
    EXPECT_EQ(sent.find('\n'), sent.size() - 1);
    BuildRecordParser parser;
    const std::vector<BuildRecord> received = parser.Feed(sent);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].text.substr(0, 3), "abx");
    EXPECT_EQ(received[0].text.size(), MaxMessageBytes + CutLineMarker.size());
}

TEST(RecordsTest, OverlongAndUnknownLinesNeitherGrowNorBreakTheStream)
{
    BuildRecordParser parser;
    std::vector<BuildRecord> received;
    // 20 MiB of one unfinished message: nothing is returned, and the parser keeps no more than the
    // capped head.
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(parser.Feed("M " + std::string(1 << 20, 'z')).empty());
    // The first newline releases the capped message. The unknown "X" line, "C exit one 2" with a
    // word for a number, and "C exit 1" with a field short are each skipped. Then the "P" record
    // in the next Feed still parses, so exactly two records arrive.
    for (const char* more : {"\nX what is this\nC exit one 2\nC exit 1\n", "P signal 11 40\n"}) {
        for (BuildRecord& record : parser.Feed(more))
            received.push_back(std::move(record));
    }
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].text.size(), MaxMessageBytes + CutLineMarker.size());
    EXPECT_EQ(received[1], (BuildRecord{Kind::ProgramEnded, {}, {EndKind::Signalled, 11, 40}}));
}

TEST(MessageLinesTest, Severity)
{
    // "fatal error" and the linker's "collect2: error:" count as errors; notes, source excerpts
    // and "In function" context lines are Other.
    const std::pair<const char*, MessageSeverity> cases[] = {
        {"a.cpp:4:12: error: 'x' was not declared", MessageSeverity::Error},
        {"a.cpp:1:10: fatal error: nothing.h: No such file or directory", MessageSeverity::Error},
        {"collect2: error: ld returned 1 exit status", MessageSeverity::Error},
        {"a.cpp:1:2: warning: #warning hi [-Wcpp]", MessageSeverity::Warning},
        {"a.cpp:3:5: note: declared here", MessageSeverity::Other},
        {"    4 |     return missing;", MessageSeverity::Other},
        {"a.cpp: In function 'int main()':", MessageSeverity::Other},
    };
    for (const auto& [line, severity] : cases)
        EXPECT_EQ(SeverityOf(line), severity) << line;
}

TEST(MessageLinesTest, Location)
{
    const std::pair<const char*, std::optional<MessageLocation>> cases[] = {
        {"/home/me/a.cpp:4:12: error: x", MessageLocation{"/home/me/a.cpp", 4, 12}},
        {"a.cpp:7: undefined reference to 'f'", MessageLocation{"a.cpp", 7, 0}},
        {"C:\\dev\\hello.cpp:3:5: warning: y", MessageLocation{"C:\\dev\\hello.cpp", 3, 5}},
        {"In file included from /x/y.h:3:", MessageLocation{"/x/y.h", 3, 0}},
        {"                 from a.cpp:1:", MessageLocation{"a.cpp", 1, 0}},
        {"my file.cpp:12:1: note: z", MessageLocation{"my file.cpp", 12, 1}},
        {"a.cpp: In function 'int main()':", std::nullopt},
        {"    4 |     return missing;", std::nullopt},
        {"[-] Compile failed: exit code 1, 0.05 s, 1 error, 0 warnings", std::nullopt},
        {"a.cpp:0:1: error: no line zero", std::nullopt},
        {":4:2: nameless", std::nullopt},
    };
    for (const auto& [line, location] : cases)
        EXPECT_EQ(LocationOf(line), location) << line;
}

} // namespace
} // namespace kw
