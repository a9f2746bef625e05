// The small text rules that the registry, the command interpreter, the
// process start and the editor share.

#include "platform/core/text/AsciiCase.h"
#include "platform/core/text/Lines.h"
#include "platform/core/text/Utf8.h"
#include "platform/core/text/Windows1252.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kw {
namespace {

struct LinesCase {
    const char* bytes;
    std::vector<std::string_view> expected;
};

class SplitLinesTest : public testing::TestWithParam<LinesCase> {};

TEST_P(SplitLinesTest, EndsLinesAtLineFeedWithOrWithoutCarriageReturn)
{
    EXPECT_EQ(SplitLines(GetParam().bytes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Bytes, SplitLinesTest, testing::Values(
    LinesCase{"path=x\r\npause\r\n", {"path=x", "pause"}},
    LinesCase{"path=x\npause", {"path=x", "pause"}},
    LinesCase{"a\r\n\r\nb\n\nc\r", {"a", "", "b", "", "c"}},
    LinesCase{"a\rb\n", {"a\rb"}},
    LinesCase{"\n", {""}},
    LinesCase{"", {}}));

struct CaseFoldingCase {
    const char* a;
    const char* b;
    bool equal;
};

class AsciiCaseTest : public testing::TestWithParam<CaseFoldingCase> {};

// Only A-Z and a-z fold: bytes that differ from a letter by the same bit
// ("@" and "`", "[" and "{") and the bytes of UTF-8 letters stay distinct.
TEST_P(AsciiCaseTest, FoldsAsciiLettersOnly)
{
    const auto& [a, b, equal] = GetParam();
    EXPECT_EQ(EqualsIgnoringAsciiCase(a, b), equal);
    EXPECT_EQ(EqualsIgnoringAsciiCase(b, a), equal);
    EXPECT_EQ(StartsWithIgnoringAsciiCase(std::string(a) + "tail", b), equal);
    EXPECT_EQ(EndsWithIgnoringAsciiCase(std::string("head") + a, b), equal);
}

INSTANTIATE_TEST_SUITE_P(Names, AsciiCaseTest, testing::Values(
    CaseFoldingCase{"Batch.bat", "bATCH.BAT", true},
    CaseFoldingCase{"GP2XCSwitches", "gp2xcswitches", true},
    CaseFoldingCase{"", "", true},
    CaseFoldingCase{"@", "`", false},
    CaseFoldingCase{"[x]", "{x}", false},
    CaseFoldingCase{"\xc3\xa9", "\xc3\x89", false},
    CaseFoldingCase{"batch", "batch.bat", false}));

TEST(AsciiCase, AffixLongerThanTheTextNeverMatches)
{
    EXPECT_FALSE(StartsWithIgnoringAsciiCase("gcc", "gcc.exe"));
    EXPECT_FALSE(EndsWithIgnoringAsciiCase("exe", ".exe"));
    EXPECT_TRUE(EndsWithIgnoringAsciiCase("G++.EXE", ".exe"));
}

// Every byte is one character and comes back as itself; the five bytes the
// code page leaves undefined are the C1 controls of the same value.
TEST(Windows1252, EveryByteRoundTrips)
{
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t character = Windows1252Character(static_cast<unsigned char>(byte));
        EXPECT_EQ(Windows1252Byte(character), static_cast<unsigned char>(byte)) << byte;
    }
    for (const unsigned char undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(Windows1252Character(undefined), char32_t(undefined));
    EXPECT_EQ(Windows1252Character(0x80), U'\u20AC');
    EXPECT_EQ(Windows1252Byte(U'\u0080'), std::nullopt) << "0x80 is the euro sign";
    EXPECT_EQ(Windows1252Byte(U'\u03A9'), std::nullopt);
}

// The encoder's output at each length boundary reads back as the same code
// point and nothing more.
TEST(Utf8, EncodingReadsBackAtEveryLengthBoundary)
{
    for (const char32_t c : {U'\0', U'\x7F', U'\x80', U'\x7FF', U'\x800', U'\xD7FF', U'\xE000', U'\xFFFF',
                             U'\x10000', U'\x10FFFF'}) {
        std::string bytes;
        AppendUtf8(bytes, c);
        char32_t decoded = 0;
        EXPECT_EQ(Utf8SequenceLength(bytes, 0, &decoded), bytes.size()) << std::hex << static_cast<unsigned long>(c);
        EXPECT_EQ(decoded, c);
        EXPECT_TRUE(IsValidUtf8(bytes));
    }
}

TEST(Utf8, RefusesWhatIsNotStrictUtf8)
{
    for (const char* bytes : {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82",
                              "\x80", "\xFF", "a\xC3"}) {
        EXPECT_FALSE(IsValidUtf8(bytes)) << testing::PrintToString(bytes);
    }
}

} // namespace
} // namespace kw
