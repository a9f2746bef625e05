/*
 * Reads an RTF document into an RtfDocument: a list of paragraphs, each with an alignment and runs
 * of UTF-8 text that share one character format. DocumentStart finds the "{\rtf" header. Parser
 * then scans the bytes once. Braces push and pop copies of GroupState. Backslashes start control
 * words, which are looked up in the sorted kWords table and dispatched by kind. Other bytes are
 * decoded through the current code page and routed to the group's destination. Control words only
 * set dirty_; Resolve rebuilds the format, font and code page lazily when text next arrives. Once
 * the header is found, reading never fails: unknown words are dropped and excess nesting is only
 * counted.
 */
#include "editor/RtfReader.h"

#include "platform/core/text/Utf8.h"
#include "platform/core/text/Windows1252.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <utility>

namespace kw {
namespace {

// The upper halves of the single-byte code pages we decode; bytes a code
// page leaves undefined stand for the C1 control of the same value, so that
// no byte is lost.
using CodePage = std::array<char16_t, 128>;

// Upper half of code page 1250, indexed by byte minus 0x80 in EmitByte; chosen by \ansicpg1250 or
// a font with \fcharset238.
constexpr CodePage kCp1250 = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};
// Upper half of code page 1251, chosen by \ansicpg1251 or a font with \fcharset204.
constexpr CodePage kCp1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};
// Windows-1252 is the source files' code page too: one table for both.
constexpr const CodePage& kCp1252 = Windows1252UpperHalf;
// Upper half of code page 1253, chosen by \ansicpg1253 or a font with \fcharset161.
constexpr CodePage kCp1253 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x008A, 0x2039, 0x008C, 0x008D, 0x008E, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x009A, 0x203A, 0x009C, 0x009D, 0x009E, 0x009F,
    0x00A0, 0x0385, 0x0386, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x2015,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x0384, 0x00B5, 0x00B6, 0x00B7,
    0x0388, 0x0389, 0x038A, 0x00BB, 0x038C, 0x00BD, 0x038E, 0x038F,
    0x0390, 0x0391, 0x0392, 0x0393, 0x0394, 0x0395, 0x0396, 0x0397,
    0x0398, 0x0399, 0x039A, 0x039B, 0x039C, 0x039D, 0x039E, 0x039F,
    0x03A0, 0x03A1, 0x00D2, 0x03A3, 0x03A4, 0x03A5, 0x03A6, 0x03A7,
    0x03A8, 0x03A9, 0x03AA, 0x03AB, 0x03AC, 0x03AD, 0x03AE, 0x03AF,
    0x03B0, 0x03B1, 0x03B2, 0x03B3, 0x03B4, 0x03B5, 0x03B6, 0x03B7,
    0x03B8, 0x03B9, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BE, 0x03BF,
    0x03C0, 0x03C1, 0x03C2, 0x03C3, 0x03C4, 0x03C5, 0x03C6, 0x03C7,
    0x03C8, 0x03C9, 0x03CA, 0x03CB, 0x03CC, 0x03CD, 0x03CE, 0x00FF,
};

// Windows-1252 stands in for every code page we do not know.
const CodePage& CodePageFor(int number)
{
    // Every other number falls to Windows-1252, including 1252 itself and zero or negative
    // \ansicpg values; for example \ansicpg932 decodes high bytes with the Windows-1252 table.
    switch (number) {
    case 1250: return kCp1250;
    case 1251: return kCp1251;
    case 1253: return kCp1253;
    default: return kCp1252;
    }
}

// A font's \fcharset overrides the document's code page for \'hh in that font.
std::optional<int> CodePageOfCharset(int charset)
{
    // Unlisted charsets, \fcharset0 among them, give no code page, so Resolve keeps the document's
    // code page for that font.
    switch (charset) {
    case 161: return 1253; // Greek
    case 204: return 1251; // Cyrillic
    case 238: return 1250; // Central European
    default: return std::nullopt;
    }
}

constexpr char32_t kReplacement = 0xFFFD;

// ASCII letters only: a control word's name ends at the first non-letter, so "\fs24" reads as name
// "fs" with parameter 24.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Returns -1 for a non-hex character, which stops ReadHexByte early.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Characters a document may put into the text: controls other than the tab
// would only confuse the editor, and raw line ends are no text in RTF.
bool IsTextCharacter(char32_t cp) { return cp >= 0x20 || cp == U'\t'; }

// The closed set of control words the parser acts on; Skip stands for every destination whose
// whole group is dropped.
enum class Word : std::uint8_t {
    Ansi, AnsiCodePage, B, Bin, Blue, Bullet, Cb, Cell, Cf, ChCbPat, ColourTable,
    Deff, EmDash, EmSpace, EnDash, EnSpace, F, FontCharset, FontTable, Fs,
    Green, Highlight, I, LdblQuote, Line, LQuote, LtrMark, Mac, NestCell,
    NestRow, Page, Par, Pard, Pc, Pca, Plain, Qc, Qj, Ql, Qmspace, Qr,
    RdblQuote, Red, Row, RQuote, RtlMark, Sect, Skip, Strike, Tab, U, Uc, Ud,
    Ul, UlNone, Upr, V, Zwj, Zwnj,
};

// Several names may map to one Word: all underline styles map to Ul, and both "strike" and
// "striked" map to Strike.
struct WordEntry {
    std::string_view name;
    Word word;
};

// Sorted by name for the binary search in FindWord.
constexpr std::array kWords = std::to_array<WordEntry>({
    {"aftncn", Word::Skip}, {"aftnsep", Word::Skip}, {"aftnsepc", Word::Skip},
    {"annotation", Word::Skip}, {"ansi", Word::Ansi}, {"ansicpg", Word::AnsiCodePage},
    {"atnauthor", Word::Skip}, {"atnid", Word::Skip}, {"author", Word::Skip},
    {"b", Word::B}, {"bin", Word::Bin}, {"bkmkend", Word::Skip},
    {"bkmkstart", Word::Skip}, {"blue", Word::Blue}, {"bullet", Word::Bullet},
    {"buptim", Word::Skip}, {"cb", Word::Cb}, {"cell", Word::Cell}, {"cf", Word::Cf},
    {"chcbpat", Word::ChCbPat}, {"colorschememapping", Word::Skip},
    {"colortbl", Word::ColourTable}, {"comment", Word::Skip}, {"company", Word::Skip},
    {"creatim", Word::Skip}, {"datafield", Word::Skip}, {"datastore", Word::Skip},
    {"deff", Word::Deff}, {"doccomm", Word::Skip}, {"docvar", Word::Skip},
    {"emdash", Word::EmDash}, {"emspace", Word::EmSpace}, {"endash", Word::EnDash},
    {"enspace", Word::EnSpace}, {"f", Word::F}, {"fcharset", Word::FontCharset},
    {"filetbl", Word::Skip}, {"fldinst", Word::Skip}, {"fonttbl", Word::FontTable},
    {"footer", Word::Skip}, {"footerf", Word::Skip}, {"footerl", Word::Skip},
    {"footerr", Word::Skip}, {"footnote", Word::Skip}, {"fs", Word::Fs},
    {"ftncn", Word::Skip}, {"ftnsep", Word::Skip}, {"ftnsepc", Word::Skip},
    {"generator", Word::Skip}, {"green", Word::Green}, {"header", Word::Skip},
    {"headerf", Word::Skip}, {"headerl", Word::Skip}, {"headerr", Word::Skip},
    {"highlight", Word::Highlight}, {"i", Word::I}, {"info", Word::Skip},
    {"keywords", Word::Skip}, {"latentstyles", Word::Skip}, {"ldblquote", Word::LdblQuote},
    {"line", Word::Line}, {"listoverridetable", Word::Skip}, {"listtable", Word::Skip},
    {"lquote", Word::LQuote}, {"ltrmark", Word::LtrMark}, {"mac", Word::Mac},
    {"manager", Word::Skip}, {"nestcell", Word::NestCell}, {"nestrow", Word::NestRow},
    {"nonshppict", Word::Skip}, {"objclass", Word::Skip}, {"objdata", Word::Skip},
    {"objname", Word::Skip}, {"operator", Word::Skip}, {"page", Word::Page},
    {"par", Word::Par}, {"pard", Word::Pard}, {"pc", Word::Pc}, {"pca", Word::Pca},
    {"pgdsctbl", Word::Skip}, {"pict", Word::Skip}, {"plain", Word::Plain},
    {"pn", Word::Skip}, {"pnseclvl", Word::Skip}, {"printim", Word::Skip},
    {"private", Word::Skip}, {"qc", Word::Qc}, {"qj", Word::Qj}, {"ql", Word::Ql},
    {"qmspace", Word::Qmspace}, {"qr", Word::Qr}, {"rdblquote", Word::RdblQuote},
    {"red", Word::Red}, {"revtbl", Word::Skip}, {"revtim", Word::Skip},
    {"row", Word::Row}, {"rquote", Word::RQuote}, {"rsidtbl", Word::Skip},
    {"rtlmark", Word::RtlMark}, {"sect", Word::Sect}, {"shpinst", Word::Skip},
    {"shprslt", Word::Skip}, {"strike", Word::Strike}, {"striked", Word::Strike},
    {"stylesheet", Word::Skip}, {"subject", Word::Skip}, {"tab", Word::Tab},
    {"tc", Word::Skip}, {"tcn", Word::Skip}, {"template", Word::Skip},
    {"themedata", Word::Skip}, {"title", Word::Skip}, {"txe", Word::Skip},
    {"u", Word::U}, {"uc", Word::Uc}, {"ud", Word::Ud}, {"ul", Word::Ul},
    {"uld", Word::Ul}, {"uldash", Word::Ul}, {"uldashd", Word::Ul},
    {"uldashdd", Word::Ul}, {"uldb", Word::Ul}, {"ulhwave", Word::Ul},
    {"ulldash", Word::Ul}, {"ulnone", Word::UlNone}, {"ulth", Word::Ul},
    {"ulthd", Word::Ul}, {"ulthdash", Word::Ul}, {"ulthdashd", Word::Ul},
    {"ulthdashdd", Word::Ul}, {"ulthldash", Word::Ul}, {"ululdbwave", Word::Ul},
    {"ulw", Word::Ul}, {"ulwave", Word::Ul}, {"upr", Word::Upr},
    {"userprops", Word::Skip}, {"v", Word::V}, {"wgrffmtfilter", Word::Skip},
    {"xe", Word::Skip}, {"xmlnstbl", Word::Skip}, {"zwj", Word::Zwj},
    {"zwnj", Word::Zwnj},
});
// The sort order is checked at compile time, so an entry added out of order fails the build
// instead of making lookups miss.
static_assert(std::ranges::is_sorted(kWords, {}, &WordEntry::name));

// Unknown names give nullopt, and Dispatch is then never called for them.
std::optional<Word> FindWord(std::string_view name)
{
    // lower_bound returns the first entry not less than the name, so an exact match must still be
    // checked: "ulx" lands on "upr" and gives nullopt.
    const auto* found = std::ranges::lower_bound(kWords, name, {}, &WordEntry::name);
    if (found == kWords.end() || found->name != name) return std::nullopt;
    return found->word;
}

// Characters that a control word stands for.
std::optional<char32_t> CharacterOf(Word word)
{
    // \line gives a line feed inside the run's text rather than a paragraph end; EmitCharacter
    // does not apply IsTextCharacter, so it is kept.
    switch (word) {
    case Word::Bullet: return 0x2022;
    case Word::EmDash: return 0x2014;
    case Word::EmSpace: return 0x2003;
    case Word::EnDash: return 0x2013;
    case Word::EnSpace: return 0x2002;
    case Word::LdblQuote: return 0x201C;
    case Word::Line: return U'\n';
    case Word::LQuote: return 0x2018;
    case Word::LtrMark: return 0x200E;
    case Word::Qmspace: return 0x2005;
    case Word::RdblQuote: return 0x201D;
    case Word::RQuote: return 0x2019;
    case Word::RtlMark: return 0x200F;
    case Word::Tab: return U'\t';
    case Word::Zwj: return 0x200D;
    case Word::Zwnj: return 0x200C;
    default: return std::nullopt;
    }
}

// Where the text of a group goes.
enum class Destination : std::uint8_t {
    Text,        // the document's body
    Skip,        // a destination we do not show
    // \fonttbl: text is font names, and ';' ends an entry.
    FontTable,
    // \colortbl: ';' ends an entry; \red, \green and \blue give its components.
    ColourTable,
    Upr,         // \upr: shows only its \ud alternative
};

// Everything a group saves and restores.
struct GroupState {
    // Child groups copy this, so everything nested inside a skipped group is skipped as well.
    Destination destination = Destination::Text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    RtfAlignment alignment = RtfAlignment::Left;
    int font = -1;        // -1: the document's default font
    int halfPoints = 0;   // 0: unset
    int foreground = 0;   // colour table indices, 0: automatic
    int background = 0;
    int highlight = 0;
    int unicodeSkip = 1;  // \ucN
};

// A font table entry: the name is trimmed of spaces when committed, and codePage comes from
// \fcharset, where empty means the document's code page.
struct Font {
    std::string name;
    std::optional<int> codePage;
};

struct ColourEntry {
    RtfColour colour;
    // Stays true until a \red, \green or \blue arrives; an entry of ";" alone stays automatic, and
    // Colour() reports it as no colour.
    bool automatic = true;  // no component given: the default colour
};

// Single use: Run moves document_ out, so a second call would return an empty document.
class Parser {
public:
    // The reservation only avoids early reallocation; the stack still grows past 64 levels when
    // needed, up to RtfMaxGroupDepth.
    explicit Parser(std::string_view input) : input_(input) { stack_.reserve(64); }

    // The input starts with '{' because ReadRtf cuts it at DocumentStart, so the root group exists
    // before Top() is first used.
    RtfDocument Run()
    {
        // Stops at the end of the input or when the root group closes; bytes after the final brace
        // are ignored.
        while (pos_ < input_.size() && !finished_) {
            switch (input_[pos_]) {
            case '{': ++pos_; OpenGroup(); break;
            case '}': ++pos_; CloseGroup(); break;
            case '\\': ++pos_; ReadControl(); break;
            // Raw line ends are layout in RTF, not text; only a backslash before one makes it a
            // paragraph end.
            case '\r':
            case '\n': ++pos_; break;
            default: ReadText(); break;
            }
        }
        // Keeps a last paragraph that had no closing \par.
        FinishDocument();
        return std::move(document_);
    }

private:
    // Never empty while parsing: the root is pushed first and CloseGroup never pops it.
    GroupState& Top() { return stack_.back(); }

    bool TextGoesToBody() const
    {
        return stack_.back().destination == Destination::Text && !stack_.back().hidden;
    }

    // ---- groups ----

    void OpenGroup()
    {
        skip_ = 0;
        ignorable_ = false;
        // Past the limit, the group is only counted and no state is pushed, so its content uses
        // the deepest real group's state; the matching closes undo the count first.
        if (stack_.size() >= RtfMaxGroupDepth) {
            ++excessDepth_;
            return;
        }
        // A child inherits the parent's formatting and destination; the root starts from defaults.
        const GroupState inherited = stack_.empty() ? GroupState{} : stack_.back();
        stack_.push_back(inherited);
    }

    // The excess count is reduced before any real group is popped, so braces beyond the limit
    // never unbalance the stack.
    void CloseGroup()
    {
        skip_ = 0;
        ignorable_ = false;
        if (excessDepth_ > 0) {
            --excessDepth_;
            return;
        }
        // A table whose last entry has no ';' still keeps that entry; a colour entry is kept only
        // if a component was given.
        if (Top().destination == Destination::FontTable) CommitFont();
        if (Top().destination == Destination::ColourTable && !colour_.automatic) CommitColour();
        // The root stays, for the last paragraph to take its properties.
        if (stack_.size() == 1) {
            finished_ = true;
            return;
        }
        stack_.pop_back();
        // The parent's format may differ from the child's, so it is resolved again before the next
        // text.
        dirty_ = true;
    }

    // ---- scanning ----

    static bool IsPlainAscii(char c)
    {
        // Printable ASCII that is not RTF syntax; these bytes mean themselves in every code page
        // used here, so a stretch of them can be appended without decoding.
        return c >= 0x20 && c <= 0x7E && c != '\\' && c != '{' && c != '}';
    }

    void ReadText()
    {
        if (ConsumeSkip()) {
            ++pos_;
            return;
        }
        ignorable_ = false;
        const Destination destination = Top().destination;
        // Skipped text never reaches Put; SkipText jumps straight to the next syntax byte.
        if (destination == Destination::Skip || destination == Destination::Upr) {
            SkipText();  // pictures and objects: megabytes of hex digits
            return;
        }
        // The fast path is only for body text with no pending high surrogate, because AppendToRun
        // does not flush a surrogate as EmitCharacter does.
        if (TextGoesToBody() && !highSurrogate_) {
            std::size_t end = pos_;
            while (end < input_.size() && IsPlainAscii(input_[end])) ++end;
            if (end > pos_) {
                AppendToRun(input_.substr(pos_, end - pos_));
                pos_ = end;
                return;
            }
        }
        // Single bytes: tabs, other controls, bytes of 0x80 and above, and all text bound for the
        // font or colour table.
        EmitByte(static_cast<unsigned char>(input_[pos_++]));
    }

    void SkipText()
    {
        // ReadText is only called on a non-syntax byte, so the position always moves on by at
        // least one.
        const std::size_t end = input_.find_first_of("\\{}", pos_);
        pos_ = end == std::string_view::npos ? input_.size() : std::max(end, pos_ + 1);
    }

    void ReadControl()
    {
        // A backslash as the last byte reads nothing.
        if (pos_ >= input_.size()) return;
        if (IsLetter(input_[pos_])) {
            ReadControlWord();
            return;
        }
        // Any non-letter after a backslash is a one-character control symbol.
        const char symbol = input_[pos_++];
        if (symbol == '\'') {
            const int byte = ReadHexByte();
            if (ConsumeSkip()) return;
            ignorable_ = false;
            // With no hex digit, nothing is emitted, and any following characters are read as
            // text: "\'zz" leaves "zz".
            if (byte >= 0) EmitByte(static_cast<unsigned char>(byte));
            return;
        }
        if (ConsumeSkip()) return;
        // Marks only the next control word; ReadControlWord clears the flag.
        if (symbol == '*') {
            ignorable_ = true;
            return;
        }
        ignorable_ = false;
        ControlSymbol(symbol);
    }

    void ControlSymbol(char symbol)
    {
        switch (symbol) {
        // Escaped syntax characters are literal text.
        case '\\':
        case '{':
        case '}': EmitCharacter(static_cast<unsigned char>(symbol)); break;
        case '~': EmitCharacter(0x00A0); break;  // no-break space
        case '-': EmitCharacter(0x00AD); break;  // optional hyphen
        case '_': EmitCharacter(0x2011); break;  // no-break hyphen
        case '\t': EmitCharacter(U'\t'); break;
        // A backslash before a raw line end ends the paragraph.
        case '\r':
        case '\n': EndParagraph(); break;
        default: break;  // \| \: and unknown symbols show nothing
        }
    }

    // Reads at most two digits: "\'4g" gives 4 and leaves "g" as text; no digit at all gives -1.
    int ReadHexByte()
    {
        int value = -1;
        for (int digits = 0; digits < 2 && pos_ < input_.size(); ++digits) {
            const int digit = HexValue(input_[pos_]);
            if (digit < 0) break;
            value = (value < 0 ? 0 : value * 16) + digit;
            ++pos_;
        }
        return value;
    }

    // present tells "\b" (on) apart from "\b0" (off).
    struct Parameter {
        bool present = false;
        int value = 0;
    };

    // Digits beyond what an int holds saturate, so that huge numbers read in
    // linear time and mean "as large as possible".
    Parameter ReadParameter()
    {
        Parameter parameter;
        bool negative = false;
        // A minus sign counts only when a digit follows, so "\f-x" has no parameter and "-x" is
        // read as text.
        if (pos_ + 1 < input_.size() && input_[pos_] == '-' && IsDigit(input_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        constexpr std::int64_t limit = std::numeric_limits<int>::max();
        std::int64_t value = 0;
        while (pos_ < input_.size() && IsDigit(input_[pos_])) {
            // Saturates at INT_MAX: "\fs99999999999" reads as INT_MAX and CharacterWord then
            // clamps it to kMaxHalfPoints.
            value = std::min(limit, value * 10 + (input_[pos_] - '0'));
            parameter.present = true;
            ++pos_;
        }
        // Negation of a saturated value gives -INT_MAX, which an int always holds.
        parameter.value = static_cast<int>(negative ? -value : value);
        return parameter;
    }

    void ReadControlWord()
    {
        const std::size_t start = pos_;
        while (pos_ < input_.size() && IsLetter(input_[pos_])) ++pos_;
        const std::string_view name = input_.substr(start, pos_ - start);
        const Parameter parameter = ReadParameter();
        // A single space is the word's delimiter and is not text; any other character stays in the
        // input.
        if (pos_ < input_.size() && input_[pos_] == ' ') ++pos_;  // the delimiter

        const std::optional<Word> word = FindWord(name);
        if (ConsumeSkip()) {
            if (word == Word::Bin) SkipBinary(parameter.value);
            return;
        }
        // The \* flag is cleared whatever the next word turns out to be.
        if (std::exchange(ignorable_, false)) {
            IgnorableDestination(word, parameter);
            return;
        }
        // Unknown words change no state; their parameter and delimiter have already been consumed.
        if (word) Dispatch(*word, parameter);
    }

    // After \*: a destination that readers may skip when they do not know it.
    // The only one we show is the Unicode alternative of \upr.
    void IgnorableDestination(std::optional<Word> word, Parameter parameter)
    {
        // Any other word after \*, even one the parser knows elsewhere, turns the current group
        // into Skip.
        if (word == Word::Bin) SkipBinary(parameter.value);
        else if (word == Word::Ud && ParentDestination() == Destination::Upr) Top().destination = Destination::Text;
        else Top().destination = Destination::Skip;
    }

    // A \ucN count of characters after \uN that stand in for it.
    bool ConsumeSkip()
    {
        // Counts down skip_ by one character, byte or control word per call.
        if (skip_ == 0) return false;
        --skip_;
        return true;
    }

    void SkipBinary(int count)
    {
        // Zero or negative counts skip nothing, and the count is capped at what remains of the
        // input.
        const std::size_t bytes = count > 0 ? static_cast<std::size_t>(count) : 0;
        pos_ += std::min(bytes, input_.size() - pos_);
    }

    Destination ParentDestination() const
    {
        return stack_.size() >= 2 && excessDepth_ == 0 ? stack_[stack_.size() - 2].destination
                                                       : Destination::Skip;
    }

    // ---- control words ----

    static bool IsOn(Parameter parameter) { return !parameter.present || parameter.value != 0; }

    void Dispatch(Word word, Parameter parameter)
    {
        if (const std::optional<char32_t> character = CharacterOf(word)) {
            EmitCharacter(*character);
            return;
        }
        if (DestinationWord(word) || DocumentWord(word, parameter) || TableWord(word, parameter)) return;
        if (ParagraphWord(word)) return;
        CharacterWord(word, parameter);
    }

    bool DestinationWord(Word word)
    {
        switch (word) {
        // Nested groups inherit Skip, so the whole subtree is dropped.
        case Word::Skip: Top().destination = Destination::Skip; return true;
        case Word::FontTable:
            Top().destination = Destination::FontTable;
            // Text before the first \f in the table has no number and is never stored.
            BeginFont(std::nullopt);
            return true;
        case Word::ColourTable:
            Top().destination = Destination::ColourTable;
            // Each table starts with an empty, automatic entry.
            colour_ = {};
            return true;
        case Word::Upr:
            if (Top().destination == Destination::Text) Top().destination = Destination::Upr;
            return true;
        case Word::Ud:
            if (ParentDestination() == Destination::Upr) Top().destination = Destination::Text;
            return true;
        default: return false;
        }
    }

    bool DocumentWord(Word word, Parameter parameter)
    {
        switch (word) {
        // Mac, PC and PC-850 documents are rare enough to read as Windows-1252.
        case Word::Ansi:
        case Word::Mac:
        case Word::Pc:
        case Word::Pca: documentCodePage_ = 1252; break;
        // Stored as given; CodePageFor reads any value it does not know as Windows-1252.
        case Word::AnsiCodePage: documentCodePage_ = parameter.value; break;
        // Used by Resolve whenever no \f is in effect.
        case Word::Deff: defaultFont_ = parameter.value; break;
        case Word::Bin: SkipBinary(parameter.value); return true;
        case Word::U:
            Unicode(parameter.value);
            skip_ = Top().unicodeSkip;
            return true;
        case Word::Uc: Top().unicodeSkip = std::max(0, parameter.value); return true;
        default: return false;
        }
        // The code page or default font may have changed, so the format is resolved again.
        dirty_ = true;
        return true;
    }

    // Font and colour table entries.
    bool TableWord(Word word, Parameter parameter)
    {
        // Inside the font table every word is consumed here: \f starts a new entry and \fcharset
        // sets its code page.
        const Destination destination = Top().destination;
        if (destination == Destination::FontTable) {
            if (word == Word::F) BeginFont(parameter.value);
            else if (word == Word::FontCharset) font_.codePage = CodePageOfCharset(parameter.value);
            return true;
        }
        if (destination != Destination::ColourTable) return false;
        // Components are clamped: \red300 gives 255 and \red-5 gives 0.
        const auto component = static_cast<std::uint8_t>(std::clamp(parameter.value, 0, 255));
        switch (word) {
        case Word::Red: colour_.colour.red = component; break;
        case Word::Green: colour_.colour.green = component; break;
        case Word::Blue: colour_.colour.blue = component; break;
        // Other words inside the colour table are consumed without effect.
        default: return true;
        }
        colour_.automatic = false;
        return true;
    }

    bool ParagraphWord(Word word)
    {
        GroupState& state = Top();
        switch (word) {
        case Word::Par:
        case Word::Sect:
        case Word::Page:
        case Word::Row:
        // Sections, pages and table rows each end a paragraph.
        case Word::NestRow: EndParagraph(); break;
        case Word::Cell:
        case Word::NestCell:
            // Cells become tabs placed before the next text, so "A\cell B\cell\row" gives "A\tB":
            // EndParagraph drops the tab still pending before \row.
            if (TextGoesToBody()) ++pendingCellTabs_;
            break;
        // \pard resets only the alignment; the character format is kept.
        case Word::Pard: state.alignment = RtfAlignment::Left; break;
        case Word::Ql: state.alignment = RtfAlignment::Left; break;
        case Word::Qc: state.alignment = RtfAlignment::Centre; break;
        case Word::Qr: state.alignment = RtfAlignment::Right; break;
        case Word::Qj: state.alignment = RtfAlignment::Justify; break;
        default: return false;
        }
        return true;
    }

    // Word's largest font size, 1638 points.
    static constexpr int kMaxHalfPoints = 3276;

    // Sets character properties of the current group; words not handled by Dispatch's earlier
    // steps end up here and, if unknown, change nothing.
    void CharacterWord(Word word, Parameter parameter)
    {
        GroupState& state = Top();
        switch (word) {
        // "\b" or "\b1" turns bold on, "\b0" turns it off.
        case Word::B: state.bold = IsOn(parameter); break;
        case Word::I: state.italic = IsOn(parameter); break;
        case Word::Ul: state.underline = IsOn(parameter); break;
        case Word::UlNone: state.underline = false; break;
        case Word::Strike: state.strike = IsOn(parameter); break;
        case Word::V: state.hidden = IsOn(parameter); break;
        // The number is kept even if the font table lacks it; Resolve then sets no family.
        case Word::F: state.font = parameter.value; break;
        // Negative sizes become 0, which Resolve treats as unset.
        case Word::Fs: state.halfPoints = std::clamp(parameter.value, 0, kMaxHalfPoints); break;
        case Word::Cf: state.foreground = parameter.value; break;
        case Word::Cb:
        // \cb and \chcbpat both set the background.
        case Word::ChCbPat: state.background = parameter.value; break;
        case Word::Highlight: state.highlight = parameter.value; break;
        case Word::Plain: ResetCharacterFormat(state); break;
        default: return;
        }
        dirty_ = true;
    }

    // Copies each character field from a default GroupState, leaving the other fields as they
    // were.
    static void ResetCharacterFormat(GroupState& state)
    {
        const GroupState defaults;
        state.bold = defaults.bold;
        state.italic = defaults.italic;
        state.underline = defaults.underline;
        state.strike = defaults.strike;
        state.hidden = defaults.hidden;
        state.font = defaults.font;
        state.halfPoints = defaults.halfPoints;
        state.foreground = defaults.foreground;
        state.background = defaults.background;
        state.highlight = defaults.highlight;
    }

    // ---- font and colour tables ----

    void BeginFont(std::optional<int> number)
    {
        // The previous entry is committed first, so an entry without ';' before the next \f is
        // still kept.
        CommitFont();
        font_ = {};
        fontNumber_ = number;
        fontNameFull_ = false;
    }

    void CommitFont()
    {
        std::string& name = font_.name;
        // For an all-space name, both erases leave it empty: find_last_not_of gives npos, and npos
        // + 1 wraps to 0.
        const auto first = name.find_first_not_of(' ');
        name.erase(0, std::min(first, name.size()));
        name.erase(name.find_last_not_of(' ') + 1);
        // Entries without a number or with an empty name are dropped; a later entry with the same
        // number replaces the earlier one.
        if (fontNumber_ && !name.empty()) fonts_[*fontNumber_] = font_;
        // Only the name is cleared: the number and charset stay until the next \f.
        font_.name.clear();
        fontNameFull_ = false;
        dirty_ = true;
    }

    void AddToFontName(char32_t cp)
    {
        // ';' ends the entry.
        if (cp == U';') {
            CommitFont();
            return;
        }
        // Controls are dropped; once the name is full, the rest of it is ignored until the next
        // commit.
        if (cp < 0x20 || fontNameFull_) return;
        Utf8Buffer buffer;
        const std::string_view utf8 = EncodeUtf8(cp, buffer);
        // A character that would pass RtfMaxFontNameBytes ends the name whole, so a name is never
        // cut inside a UTF-8 sequence.
        if (font_.name.size() + utf8.size() > RtfMaxFontNameBytes) {
            fontNameFull_ = true;
            return;
        }
        font_.name.append(utf8);
    }

    void CommitColour()
    {
        // Entries are numbered by order, so the first ';' gives index 0.
        colours_.push_back(colour_);
        colour_ = {};
        dirty_ = true;
    }

    std::optional<RtfColour> Colour(int index) const
    {
        // An index outside the table, such as \cf5 with three entries, gives no colour.
        if (index < 0 || static_cast<std::size_t>(index) >= colours_.size()) return std::nullopt;
        const ColourEntry& entry = colours_[static_cast<std::size_t>(index)];
        // An automatic entry also gives no colour, which leaves the text's default colour.
        if (entry.automatic) return std::nullopt;
        return entry.colour;
    }

    // ---- characters ----

    const CodePage& CurrentCodePage()
    {
        // Font names decode with the entry's own charset, not with the current format's code page.
        if (Top().destination == Destination::FontTable)
            return CodePageFor(font_.codePage.value_or(documentCodePage_));
        if (dirty_) Resolve();
        return *codePage_;
    }

    void EmitByte(unsigned char byte)
    {
        // Bytes below 0x80 stand for themselves; a higher byte indexes the table at byte minus
        // 0x80, so 0xE9 reads entry 0x69.
        const char32_t cp = byte < 0x80 ? byte : CurrentCodePage()[byte - 0x80];
        // Only controls below 0x20 other than the tab are dropped; table entries at 0x20 and above
        // are kept.
        if (IsTextCharacter(cp)) EmitCharacter(cp);
    }

    // \uN: a signed 16-bit UTF-16 unit; larger values are taken as code points.
    void Unicode(int value)
    {
        // Accepts -32768 to 0x10FFFF; anything else shows as U+FFFD.
        if (value < -0x8000 || value > 0x10FFFF) {
            EmitCharacter(kReplacement);
            return;
        }
        const int unit = value < 0 ? value + 0x10000 : value;
        // A second high surrogate in a row turns the first one into U+FFFD.
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            FlushSurrogate();
            highSurrogate_ = static_cast<char16_t>(unit);
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            // A low surrogate without a high one before it shows as U+FFFD.
            if (!highSurrogate_) {
                EmitCharacter(kReplacement);
                return;
            }
            const char32_t cp = 0x10000 + ((static_cast<char32_t>(*highSurrogate_) - 0xD800) << 10) +
                                (static_cast<char32_t>(unit) - 0xDC00);
            highSurrogate_.reset();
            // Put is used directly because the pending half has already been consumed.
            Put(cp);
        } else if (IsTextCharacter(static_cast<char32_t>(unit))) {
            EmitCharacter(static_cast<char32_t>(unit));
        }
    }

    // A high surrogate not followed by its low half is shown as U+FFFD.
    void FlushSurrogate()
    {
        if (!highSurrogate_) return;
        highSurrogate_.reset();
        Put(kReplacement);
    }

    void EmitCharacter(char32_t cp)
    {
        // A high surrogate left pending is shown as U+FFFD before any other character.
        FlushSurrogate();
        Put(cp);
    }

    void Put(char32_t cp)
    {
        switch (Top().destination) {
        case Destination::Text:
            // Hidden text (\v) is dropped.
            if (!Top().hidden) {
                Utf8Buffer buffer;
                AppendToRun(EncodeUtf8(cp, buffer));
            }
            break;
        case Destination::FontTable: AddToFontName(cp); break;
        case Destination::ColourTable:
            // In the colour table only ';' matters; other characters are ignored.
            if (cp == U';') CommitColour();
            break;
        case Destination::Skip:
        case Destination::Upr: break;
        }
    }

    // Builds the format from the top group plus the font and colour tables, and picks the code
    // page that \'hh bytes will use.
    void Resolve()
    {
        const GroupState& state = Top();
        RtfCharFormat format;
        format.bold = state.bold;
        format.italic = state.italic;
        format.underline = state.underline;
        format.strike = state.strike;
        // A size of 0 leaves halfPoints unset.
        if (state.halfPoints > 0) format.halfPoints = state.halfPoints;
        int codePage = documentCodePage_;
        // With no \f in effect, \deff chooses the font.
        const std::optional<int> fontNumber = state.font >= 0 ? std::optional<int>(state.font) : defaultFont_;
        if (fontNumber) {
            // A font number missing from the table leaves no family and the document's code page.
            if (const auto found = fonts_.find(*fontNumber); found != fonts_.end()) {
                format.fontFamily = found->second.name;
                codePage = found->second.codePage.value_or(codePage);
            }
        }
        format.foreground = Colour(state.foreground);
        // A resolvable \highlight wins over \cb; \highlight3 on an automatic entry falls back to
        // \cb.
        format.background = state.highlight > 0 ? Colour(state.highlight) : std::nullopt;
        if (!format.background) format.background = Colour(state.background);
        codePage_ = &CodePageFor(codePage);
        // Tells AppendToRun whether comparing against the last run is needed.
        formatChanged_ = !(format == format_);
        format_ = std::move(format);
        dirty_ = false;
    }

    void AppendToRun(std::string_view utf8)
    {
        if (dirty_) Resolve();
        std::vector<RtfRun>& runs = paragraph_.runs;
        // A new run starts only when the format really differs from the last run's: "{\b a}{\b b}"
        // gives one run "ab".
        if (runs.empty() || (formatChanged_ && !(runs.back().format == format_)))
            runs.push_back(RtfRun{std::string(), format_});
        formatChanged_ = false;
        if (pendingCellTabs_ > 0) {
            // Tabs for pending cells take the current run's format.
            runs.back().text.append(pendingCellTabs_, '\t');
            pendingCellTabs_ = 0;
        }
        runs.back().text.append(utf8);
    }

    void EndParagraph()
    {
        // A pending high surrogate is flushed even when the paragraph does not end.
        FlushSurrogate();
        // Outside the body, and in hidden text, \par does not end the paragraph.
        if (!TextGoesToBody()) return;
        pendingCellTabs_ = 0;
        // The paragraph takes the alignment in force where it ends, not where it began.
        paragraph_.alignment = Top().alignment;
        document_.paragraphs.push_back(std::move(paragraph_));
        paragraph_ = {};
    }

    void FinishDocument()
    {
        FlushSurrogate();
        // A trailing empty paragraph is dropped, so a final \par adds none; empty paragraphs from
        // "\par\par" earlier stay.
        if (!paragraph_.runs.empty()) {
            paragraph_.alignment = Top().alignment;
            document_.paragraphs.push_back(std::move(paragraph_));
        }
    }

    std::string_view input_;
    std::size_t pos_ = 0;
    // Set when the root group closes.
    bool finished_ = false;

    // Group states; the back is Top().
    std::vector<GroupState> stack_;
    std::size_t excessDepth_ = 0;   // groups opened beyond RtfMaxGroupDepth
    int skip_ = 0;                  // characters still to skip after \uN
    bool ignorable_ = false;        // just read \*
    std::optional<char16_t> highSurrogate_;
    // Cell tabs still to be written before the next body text.
    std::size_t pendingCellTabs_ = 0;

    // Set by \ansi, \mac, \pc, \pca and \ansicpg.
    int documentCodePage_ = 1252;
    std::optional<int> defaultFont_;
    // Font table entries by number.
    std::map<int, Font> fonts_;
    Font font_;                     // the font table entry being read
    // The \f number of the entry being read; empty before the first \f in a table.
    std::optional<int> fontNumber_;
    // Set when the entry's name reached RtfMaxFontNameBytes.
    bool fontNameFull_ = false;
    std::vector<ColourEntry> colours_;
    ColourEntry colour_;            // the colour table entry being read

    // The format of the text at the current position, resolved lazily.
    bool dirty_ = true;
    // True when the last Resolve gave a format different from the one before it.
    bool formatChanged_ = true;
    // The format given to new runs.
    RtfCharFormat format_;
    // Windows-1252 until the first Resolve.
    const CodePage* codePage_ = &kCp1252;

    // The paragraph being filled, moved into document_ when it ends.
    RtfParagraph paragraph_;
    RtfDocument document_;
};

// Returns the offset of the header's '{', after an optional UTF-8 byte-order mark and whitespace,
// or nullopt when the content is not RTF.
std::optional<std::size_t> DocumentStart(std::string_view content)
{
    std::size_t start = content.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    // All-whitespace content gives an empty rest, which then fails the header test.
    start = std::min(content.find_first_not_of(" \t\r\n", start), content.size());
    const std::string_view rest = content.substr(start);
    constexpr std::string_view header = "{\\rtf";
    if (!rest.starts_with(header)) return std::nullopt;
    // A letter right after "\rtf" would make a longer control word, so "{\rtfx" is rejected while
    // "{\rtf1" and a bare "{\rtf" are accepted.
    if (rest.size() > header.size() && IsLetter(rest[header.size()])) return std::nullopt;
    return start;
}

} // namespace

// Runs the same header test as ReadRtf, without parsing.
bool LooksLikeRtf(std::string_view content)
{
    return DocumentStart(content).has_value();
}

// Gives nullopt only when the header is missing; any other content gives a document, possibly with
// no paragraphs.
std::optional<RtfDocument> ReadRtf(std::string_view content)
{
    const std::optional<std::size_t> start = DocumentStart(content);
    if (!start) return std::nullopt;
    // Parsing starts at the '{', so the first byte opens the root group.
    return Parser(content.substr(*start)).Run();
}

} // namespace kw
