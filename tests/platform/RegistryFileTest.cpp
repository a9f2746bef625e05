// The hive's REGEDIT4 text: what we write, what we read from a file edited
// by hand, and which files we refuse to read (and so never write over).

#include "platform/core/RegistryFile.h"
#include "tests/platform/CaseLabels.h"

#include <gtest/gtest.h>

namespace kw::test {
namespace {

// Turns a list of byte values into a string, one char per value, so test data can hold NULs and
// high bytes without escapes inside literals.
std::string Bytes(std::initializer_list<unsigned char> bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Splits on CR LF only, so a bare LF stays inside its line. Text ending in CR LF gives no empty
// entry after it. For example, "X\r\n\r\n" gives "X" and "".
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        // When no CR LF is left, end is npos; substr clamps the length to the rest of the text,
        // and the next step moves start to the end.
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
}

// The expected text sets out each encoding. A REG_SZ is quoted only when it ends in exactly one
// NUL and holds no line break; otherwise it is written as hex(1). DWORD data of four bytes is
// printed as a number from little-endian bytes, so 2a,01,00,80 becomes 8000012a. DWORD data of any
// other size falls back to hex(4). Other types use hex(n), with n in lowercase hex (11 is "b").
// The empty value name is written as @.
TEST(RegistryFileSerialize, WritesEachTypeInItsRegeditForm)
{
    Hive hive;
    // CreateKey gives each new level a key entry of its own, which is why SOFTWARE gets its own
    // empty header block in the output.
    hive.CreateKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Kestrelwork");
    HiveKey& key = *hive.FindKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Kestrelwork");
    key.values = {
        {"", REG_SZ_TYPE, std::string("Kestrelwork\0", 12)},
        {"Path \"x\"", REG_SZ_TYPE, std::string("C:\\gp2x\\\"bin\"\0", 14)},
        {"Empty", REG_SZ_TYPE, std::string(1, '\0')},
        {"NoNul", REG_SZ_TYPE, "ab"},
        {"TwoNuls", REG_SZ_TYPE, std::string("a\0\0", 3)},
        {"Lines", REG_SZ_TYPE, std::string("a\r\nb\0", 5)},
        {"Expand", REG_EXPAND_SZ_TYPE, std::string("%A%\0", 4)},
        {"Number", REG_DWORD_TYPE, Bytes({0x2a, 0x01, 0x00, 0x80})},
        {"ShortNumber", REG_DWORD_TYPE, Bytes({0x2a})},
        {"Raw", REG_BINARY_TYPE, Bytes({0x00, 0xff})},
        {"List", REG_MULTI_SZ_TYPE, std::string("a\0\0", 3)},
        {"Quad", 11, Bytes({1, 0, 0, 0, 0, 0, 0, 0})},
        {"NoData", REG_NONE_TYPE, ""},
    };
    EXPECT_EQ(RegistryFile::Serialize(hive),
              "REGEDIT4\r\n"
              "\r\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n"
              "\r\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kestrelwork]\r\n"
              "@=\"Kestrelwork\"\r\n"
              "\"Path \\\"x\\\"\"=\"C:\\\\gp2x\\\\\\\"bin\\\"\"\r\n"
              "\"Empty\"=\"\"\r\n"
              "\"NoNul\"=hex(1):61,62\r\n"
              "\"TwoNuls\"=hex(1):61,00,00\r\n"
              "\"Lines\"=hex(1):61,0d,0a,62,00\r\n"
              "\"Expand\"=hex(2):25,41,25,00\r\n"
              "\"Number\"=dword:8000012a\r\n"
              "\"ShortNumber\"=hex(4):2a\r\n"
              "\"Raw\"=hex:00,ff\r\n"
              "\"List\"=hex(7):61,00,00\r\n"
              "\"Quad\"=hex(b):01,00,00,00,00,00,00,00\r\n"
              "\"NoData\"=hex(0):\r\n"
              "\r\n");
}

TEST(RegistryFileSerialize, WrapsLongDataWithinEightyColumns)
{
    Hive hive;
    // The key is pushed straight into keys, so no ancestor entries are made. The output is
    // therefore the signature line, a blank line, the header and then the value at lines[3].
    hive.keys.push_back({"HKEY_LOCAL_MACHINE\\SOFTWARE", {{"Long", REG_BINARY_TYPE, std::string(300, '\x5a')}}});
    const auto lines = Lines(RegistryFile::Serialize(hive));
    ASSERT_GT(lines.size(), 6u);
    // Each byte takes three characters ("5a,"), and the first line keeps as many bytes as fit in
    // the width.
    EXPECT_EQ(lines[3].substr(0, 14), "\"Long\"=hex:5a,");
    // The last two entries are the final data line and the blank line that closes the key, so only
    // those are exempt. Every other data line must end in a backslash and lie between 76 and 80
    // columns. The next line must start with the two-space indent and a byte.
    for (std::size_t i = 3; i + 2 < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), 80u) << lines[i];
        EXPECT_GE(lines[i].size(), 76u) << lines[i];
        EXPECT_EQ(lines[i].back(), '\\');
        EXPECT_EQ(lines[i + 1].substr(0, 3), "  5");
    }
    // Parse returns an optional, so this also requires the wrapped text to read at all.
    EXPECT_EQ(RegistryFile::Parse(RegistryFile::Serialize(hive)), hive);
}

TEST(RegistryFileParse, ReadsWhatSerializeWrote)
{
    Hive hive;
    // Creating the deepest key also gives SOFTWARE and Kestrelwork entries, so FindKey on
    // Kestrelwork below finds one.
    hive.CreateKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Kestrelwork\\Empty");
    // These values stress quoting: a name made only of a backslash and a quote, CR LF inside a
    // string, bytes that are not UTF-8 and have no NUL, a DWORD with every bit set, and the
    // largest type number carrying 200 zero bytes.
    hive.FindKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Kestrelwork")->values = {
        {"", REG_SZ_TYPE, std::string("Kestrelwork\0", 12)},
        {"\\\"", REG_SZ_TYPE, std::string("\\\"\0", 3)},
        {"Lines", REG_SZ_TYPE, std::string("a\r\nb\0", 5)},
        {"Utf8AndNot", REG_SZ_TYPE, "\xc3\xa9\xff\xfe\x80"},
        {"Number", REG_DWORD_TYPE, Bytes({0xff, 0xff, 0xff, 0xff})},
        {"Big", 0xffffffffu, std::string(200, '\0')},
    };
    EXPECT_EQ(RegistryFile::Parse(RegistryFile::Serialize(hive)), hive);
}

TEST(RegistryFileParse, ReadsAFileEditedByHand)
{
    // The file mixes LF and CR LF endings, a comment line, extra blank lines, spaces around the
    // name and the '=' and after the value, and continuation lines indented with spaces or a tab.
    // It also has an uppercase DWORD with a short number, and a second header for the same key
    // spelled in other case.
    const std::string file =
        "REGEDIT4\n"
        "; the toolchain, set up by hand\n"
        "\n"
        "[hkey_local_machine\\Software\\kestrelWork]\n"
        "  \"PCCompiler\" = \"C:\\\\MinGW\\\\bin\"  \n"
        "\"PCInclude\"=hex(2):25,49,4e,\\\n"
        "    43,25,\\\n"
        "\t00\n"
        "\"Count\"=DWORD:2A\n"
        "\n"
        "\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\KESTRELWORK]\r\n"
        "\"pccompiler\"=\"D:\\\\gcc\"\r\n"
        "@=\"Kestrelwork\"\n";
    const auto hive = RegistryFile::Parse(file);
    ASSERT_TRUE(hive);
    Hive expected;
    // Both headers merge into one key under the first header's spelling. "pccompiler" replaces
    // PCCompiler's data in place and keeps the first name's spelling and position. DWORD:2A widens
    // to the four little-endian bytes 2a,00,00,00. The @ value comes last because it was read
    // last.
    expected.keys = {
        {"hkey_local_machine\\Software\\kestrelWork",
         {{"PCCompiler", REG_SZ_TYPE, std::string("D:\\gcc\0", 7)},
          {"PCInclude", REG_EXPAND_SZ_TYPE, std::string("%INC%\0", 6)},
          {"Count", REG_DWORD_TYPE, Bytes({0x2a, 0, 0, 0})},
          {"", REG_SZ_TYPE, std::string("Kestrelwork\0", 12)}}},
    };
    EXPECT_EQ(*hive, expected);
}

struct Unparseable {
    const char* label;
    std::string file;
};

class RegistryFileRefuses : public testing::TestWithParam<Unparseable> {};

TEST_P(RegistryFileRefuses, TheFile)
{
    // Each file below must make Parse return no hive at all, not a partial one.
    EXPECT_FALSE(RegistryFile::Parse(GetParam().file));
}

// A valid start, so each case that appends to it fails only on the line added after it.
const std::string Header = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n";

INSTANTIATE_TEST_SUITE_P(
    Files, RegistryFileRefuses,
    testing::Values(Unparseable{"Empty", ""},
                    Unparseable{"NoSignature", "[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n\"a\"=\"b\"\r\n"},
                    Unparseable{"Version5", "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE]\r\n"},
                    Unparseable{"ValueBeforeAnyHeader", "REGEDIT4\r\n\"a\"=\"b\"\r\n"},
                    Unparseable{"StrayText", Header + "PCCompiler=C:\\gcc\r\n"},
                    Unparseable{"BadHexByte", Header + "\"a\"=hex:0g\r\n"},
                    Unparseable{"OneDigitByte", Header + "\"a\"=hex:00,1\r\n"},
                    Unparseable{"MissingByte", Header + "\"a\"=hex:00,,01\r\n"},
                    Unparseable{"BadType", Header + "\"a\"=hex(zz):00\r\n"},
                    Unparseable{"LongDword", Header + "\"a\"=dword:000000001\r\n"},
                    Unparseable{"UnknownEscape", Header + "\"a\"=\"C:\\gcc\"\r\n"},
                    Unparseable{"UnclosedString", Header + "\"a\"=\"text\r\n"},
                    Unparseable{"TextAfterString", Header + "\"a\"=\"text\" x\r\n"},
                    Unparseable{"ContinuedPastTheEnd", Header + "\"a\"=hex:00,\\\r\n"},
                    Unparseable{"DeletedValue", Header + "\"a\"=-\r\n"},
                    Unparseable{"DeletedKey", "REGEDIT4\r\n\r\n[-HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n"},
                    Unparseable{"EmptyKeyName", "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\\\SOFTWARE]\r\n"},
                    Unparseable{"UnclosedHeader", "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\r\n"}),
    CaseLabel());

// The registry's own limits are the file's: a file past one is refused whole,
// and one just within it reads.
struct LimitCase {
    const char* label;
    // A single line appended after Header and a blank line.
    std::string line;
    // Whether Parse must accept the file.
    bool readable;
};

// Counts levels below the root name. For example, NestedHeader(2) gives
// "[HKEY_LOCAL_MACHINE\k\k]", so MaxKeyDepth levels reads and one more does not.
std::string NestedHeader(std::size_t levels)
{
    std::string path = "HKEY_LOCAL_MACHINE";
    for (std::size_t level = 0; level < levels; ++level)
        path += "\\k";
    return "[" + path + "]";
}

class RegistryFileLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(RegistryFileLimit, DecidesWhetherTheFileReads)
{
    const std::string file = Header + "\r\n" + GetParam().line + "\r\n";
    EXPECT_EQ(RegistryFile::Parse(file).has_value(), GetParam().readable);
}

// In the two past-the-limit key cases, "\x" follows the long name, so the limit must hold for a
// middle component and for the root name, not only the last one.
INSTANTIATE_TEST_SUITE_P(
    Names, RegistryFileLimit,
    testing::Values(LimitCase{"NestedToTheLimit", NestedHeader(MaxKeyDepth), true},
                    LimitCase{"NestedPastTheLimit", NestedHeader(MaxKeyDepth + 1), false},
                    LimitCase{"KeyNameAtTheLimit", "[HKEY_LOCAL_MACHINE\\" + std::string(MaxKeyNameLength, 'k') + "]", true},
                    LimitCase{"KeyNamePastTheLimit", "[HKEY_LOCAL_MACHINE\\" + std::string(MaxKeyNameLength + 1, 'k') + "\\x]", false},
                    LimitCase{"RootNamePastTheLimit", "[" + std::string(MaxKeyNameLength + 1, 'k') + "\\x]", false},
                    LimitCase{"ValueNameAtTheLimit", "\"" + std::string(MaxValueNameLength, 'v') + "\"=\"\"", true},
                    LimitCase{"ValueNamePastTheLimit", "\"" + std::string(MaxValueNameLength + 1, 'v') + "\"=\"\"", false}),
    CaseLabel());

// A file may name a deep key without a header for each ancestor: they exist
// through it, and writing the file back adds no headers for them.
TEST(RegistryFileParse, AncestorsExistThroughTheirDescendants)
{
    const std::string file = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\A\\B\\C]\r\n\"x\"=\"1\"\r\n\r\n";
    auto hive = RegistryFile::Parse(file);
    ASSERT_TRUE(hive);
    // Writing back gives the same text, so no headers appear for A or A\B.
    EXPECT_EQ(RegistryFile::Serialize(*hive), file);
    // Ancestors count as keys, matched without regard to ASCII case.
    for (const char* path : {"HKEY_LOCAL_MACHINE", "hkey_local_machine\\a", "HKEY_LOCAL_MACHINE\\A\\b", "HKEY_LOCAL_MACHINE\\A\\B\\C"})
        EXPECT_TRUE(hive->HasKey(path)) << path;
    // Matching is by whole component: B does not match BC, and neither a sibling nor a child of
    // the deepest key exists.
    for (const char* path : {"HKEY_LOCAL_MACHINE\\A\\BC", "HKEY_LOCAL_MACHINE\\A\\X", "HKEY_LOCAL_MACHINE\\A\\B\\C\\D", "OTHER"})
        EXPECT_FALSE(hive->HasKey(path)) << path;
    // FindKey returns only keys that have an entry of their own; A exists only through its
    // descendant.
    EXPECT_FALSE(hive->FindKey("HKEY_LOCAL_MACHINE\\A"));

    // Creating an existing ancestor changes nothing; a new key below one adds
    // headers for the new levels only.
    EXPECT_FALSE(hive->CreateKey("HKEY_LOCAL_MACHINE\\a\\b"));
    // A exists already, so only X and X\Y get entries, appended after the existing ones.
    EXPECT_TRUE(hive->CreateKey("HKEY_LOCAL_MACHINE\\A\\X\\Y"));
    // Values given to an ancestor get it a header of its own; a root has none.
    ASSERT_TRUE(hive->EntryForValues("HKEY_LOCAL_MACHINE\\A"));
    // EntryForValues made an entry for A. It is appended, which is why A's header is written last
    // below.
    hive->EntryForValues("HKEY_LOCAL_MACHINE\\A")->SetValue("y", REG_SZ_TYPE, std::string("2\0", 2));
    // The root name alone never gets an entry, and a key that does not exist yet is not created
    // here.
    EXPECT_FALSE(hive->EntryForValues("HKEY_LOCAL_MACHINE"));
    EXPECT_FALSE(hive->EntryForValues("HKEY_LOCAL_MACHINE\\Q"));
    EXPECT_EQ(RegistryFile::Serialize(*hive), "REGEDIT4\r\n\r\n"
                                              "[HKEY_LOCAL_MACHINE\\A\\B\\C]\r\n\"x\"=\"1\"\r\n\r\n"
                                              "[HKEY_LOCAL_MACHINE\\A\\X]\r\n\r\n"
                                              "[HKEY_LOCAL_MACHINE\\A\\X\\Y]\r\n\r\n"
                                              "[HKEY_LOCAL_MACHINE\\A]\r\n\"y\"=\"2\"\r\n\r\n");
    EXPECT_EQ(RegistryFile::Parse(RegistryFile::Serialize(*hive)), *hive);
}

TEST(RegistryFileNames, CompareIgnoringAsciiCaseAndKeepTheFirstSpelling)
{
    // SetValue returns whether anything changed. A new case spelling with a new type and new data
    // changes the value but keeps "PCLib". Setting the same type and data again reports no change.
    HiveKey key{"HKEY_LOCAL_MACHINE\\SOFTWARE", {}};
    EXPECT_TRUE(key.SetValue("PCLib", REG_SZ_TYPE, "a"));
    EXPECT_TRUE(key.SetValue("pclib", REG_BINARY_TYPE, "b"));
    EXPECT_FALSE(key.SetValue("PCLIB", REG_BINARY_TYPE, "b"));
    EXPECT_EQ(key.values, (std::vector<HiveValue>{{"PCLib", REG_BINARY_TYPE, "b"}}));
    // Only ASCII letters fold: other bytes are compared as they are.
    EXPECT_FALSE(EqualsIgnoringAsciiCase("\xc3\xa9", "\xc3\x89"));
}

} // namespace
} // namespace kw::test
