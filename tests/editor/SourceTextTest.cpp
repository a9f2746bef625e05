// A source file's bytes and the editor's text, both ways, line ends as they
// are (the editor's document makes each one line end; FileCommandsTest reads
// them back). Where the ANSI code page is UTF-8: UTF-8 as it is, anything
// else as Windows-1252. Where it is another: that code page, with no guess at
// UTF-8, and Windows-1252 for bytes it would not give back.

#include "editor/SourceText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kw::SourceEncoding;

// Bytes 0x80 to 0x9F as Windows-1252 has them; the five it leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) as the C1 controls of the same value.
const std::string HighControlsAsText =
    "\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u008D\u017D\u008F"
    "\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178";

std::string HighControlBytes()
{
    std::string bytes;
    for (int byte = 0x80; byte <= 0x9F; ++byte)
        bytes += static_cast<char>(byte);
    return bytes;
}

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::string text;
    SourceEncoding encoding;
};

TEST(SourceText, Decoding)
{
    const DecodeCase cases[] = {
        {"empty", "", "", SourceEncoding::Utf8},
        {"ASCII, lone LF", "int x;\n", "int x;\n", SourceEncoding::Utf8},
        {"lone CR, CR LF, LF", "a\rb\r\nc\n\rd", "a\rb\r\nc\n\rd", SourceEncoding::Utf8},
        {"UTF-8 of every length", "\x24 \xC2\xA2 \xE2\x82\xAC \xF0\x90\x8D\x88", "$ ¢ € \U00010348",
         SourceEncoding::Utf8},
        {"byte-order mark kept", "\xEF\xBB\xBFx", "\xEF\xBB\xBFx", SourceEncoding::Utf8},
        {"U+2028, U+FFFC, noncharacters", "\u2028\uFFFC\uFDD0\uFFFF", "\u2028\uFFFC\uFDD0\uFFFF",
         SourceEncoding::Utf8},
        {"Latin-1 letters", "caf\xE9 \xFC\xDF", "café üß", SourceEncoding::Windows1252},
        {"0x80 to 0x9F", HighControlBytes(), HighControlsAsText, SourceEncoding::Windows1252},
        {"overlong", "\xC0\xAF", "\u00C0\u00AF", SourceEncoding::Windows1252},
        {"encoded surrogate", "\xED\xA0\x80", "\u00ED\u00A0\u20AC", SourceEncoding::Windows1252},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\u00F4\u0090\u20AC\u20AC", SourceEncoding::Windows1252},
        {"cut short at the end", "abc\xE2\x82", "abc\u00E2\u201A", SourceEncoding::Windows1252},
        {"a sequence torn by a line end", "\xE2\r\n\x82\xAC", "\u00E2\r\n\u201A\u00AC", SourceEncoding::Windows1252},
        {"one bad byte makes the whole file 1252", "\xC3\xA9 \xE9", "\u00C3\u00A9 \u00E9", SourceEncoding::Windows1252},
    };
    for (const DecodeCase& test : cases) {
        const kw::DecodedSource decoded = kw::DecodeSource(test.bytes, kw::CodePageUtf8);
        EXPECT_EQ(decoded.utf8, test.text) << test.name;
        EXPECT_EQ(decoded.encoding, test.encoding) << test.name;
    }
}

struct EncodeCase {
    const char* name;
    std::string text;
    SourceEncoding encoding;
    std::string bytes;
};

TEST(SourceText, Encoding)
{
    const EncodeCase cases[] = {
        {"UTF-8 as it is", "caf\u00E9 \u2028\uFFFC\r\n", SourceEncoding::Utf8, "caf\u00E9 \u2028\uFFFC\r\n"},
        {"1252: Latin-1 letters", "café üß\r\n", SourceEncoding::Windows1252, "caf\xE9 \xFC\xDF\r\n"},
        {"1252: 0x80 to 0x9F", HighControlsAsText, SourceEncoding::Windows1252, HighControlBytes()},
        {"1252: no-break space, ÿ", "\u00A0\u00FF", SourceEncoding::Windows1252, "\xA0\xFF"},
        // A character the code page lacks: the whole file goes out as UTF-8,
        // so that nothing typed is lost.
        {"1252: Greek", "é Ω", SourceEncoding::Windows1252, "é Ω"},
        {"1252: U+0080, which 0x80 (€) is not", "é\u0080", SourceEncoding::Windows1252, "é\u0080"},
        {"1252: outside the BMP", "é\U0001F600", SourceEncoding::Windows1252, "é\U0001F600"},
    };
    for (const EncodeCase& test : cases)
        EXPECT_EQ(kw::EncodeSource(test.text, test.encoding), test.bytes) << test.name;
}

TEST(SourceText, EveryByteOfA1252FileSurvivesARoundTrip)
{
    for (int byte = 0; byte <= 0xFF; ++byte) {
        // 0xFF first: no UTF-8 text starts so.
        const std::string bytes = std::string("\xFF") + static_cast<char>(byte);
        const kw::DecodedSource decoded = kw::DecodeSource(bytes, kw::CodePageUtf8);
        ASSERT_EQ(decoded.encoding, SourceEncoding::Windows1252) << byte;
        EXPECT_EQ(kw::EncodeSource(decoded.utf8, decoded.encoding), bytes) << byte;
    }
}

TEST(SourceText, Windows1252AsTheCodePageReadsNoUtf8)
{
    constexpr unsigned cp = kw::CodePageWindows1252;
    for (const std::string& bytes : {std::string("caf\xE9"), std::string("\xC3\xA9"), HighControlBytes()}) {
        const kw::DecodedSource decoded = kw::DecodeSource(bytes, cp);
        EXPECT_EQ(decoded.encoding, SourceEncoding::Windows1252);
        EXPECT_EQ(decoded.utf8, kw::Windows1252ToUtf8(bytes));
        EXPECT_EQ(kw::EncodeSource(decoded.utf8, decoded.encoding, cp), bytes);
    }
    // Typed text goes out in the code page: é is one byte.
    EXPECT_EQ(kw::NewTextEncoding(cp), SourceEncoding::Windows1252);
    EXPECT_EQ(kw::EncodeSource("\u00E9\r\n", kw::NewTextEncoding(cp), cp), "\xE9\r\n");
    EXPECT_EQ(kw::NewTextEncoding(kw::CodePageUtf8), SourceEncoding::Utf8);
}

// Code pages that the system converts (Windows'): text in them is read as
// such; bytes they would not give back, read as Windows-1252, come back too.
TEST(SourceText, OtherCodePagesThroughTheSystem)
{
    if (!kw::SystemDecodeCodePage("a", 1251))
        GTEST_SKIP() << "this system has no code pages but UTF-8";
    struct Case {
        unsigned cp;
        std::string bytes;
        std::string text;
        SourceEncoding encoding;
    };
    const Case cases[] = {
        {1251, "\xCF\xF0\xE8\xE2\xE5\xF2\r\n", "\u041F\u0440\u0438\u0432\u0435\u0442\r\n", SourceEncoding::AnsiCodePage},
        {1250, "\xB9\x9A\xE8\xF8", "\u0105\u0161\u010D\u0159", SourceEncoding::AnsiCodePage},
        {932, "\x93\xFA\x96\x7B", "\u65E5\u672C", SourceEncoding::AnsiCodePage},
        // Valid UTF-8 is no reason to read it as UTF-8.
        {1251, "\xC3\xA9", "\u0413\u00A9", SourceEncoding::AnsiCodePage},
        // A lead byte with nothing after it: not Shift-JIS text.
        {932, "ab\x93", "ab\u201C", SourceEncoding::Windows1252},
    };
    for (const Case& test : cases) {
        const kw::DecodedSource decoded = kw::DecodeSource(test.bytes, test.cp);
        EXPECT_EQ(decoded.utf8, test.text) << test.cp;
        EXPECT_EQ(decoded.encoding, test.encoding) << test.cp;
        EXPECT_EQ(kw::EncodeSource(decoded.utf8, decoded.encoding, test.cp), test.bytes) << test.cp;
    }
    EXPECT_EQ(kw::EncodeSource("\u0436", kw::NewTextEncoding(1251), 1251), "\xE6");
    // A character the code page lacks: the file goes out as UTF-8, nothing lost.
    EXPECT_EQ(kw::EncodeSource("\u0436\u00E9", kw::NewTextEncoding(1251), 1251), "\u0436\u00E9");
}

} // namespace
