/*
 * Converts between build records and their one-line text form, and reads compiler output.
 * EncodeRecord writes records; BuildRecordParser collects bytes across Feed calls until "\n" and
 * decodes each line with ParseRecord. MessageLineSplitter keeps its escape state and unfinished
 * line across Feed calls, and Finish flushes the last line. SeverityOf and LocationOf look at
 * message lines that are already split.
 */
#include "platform/core/BuildMessages.h"

#include <algorithm>
#include <charconv>

namespace kw {

namespace {

constexpr char EscapeByte = '\x1b';
constexpr char Bell = '\a';

bool IsDropped(unsigned char byte)
{
    // Bytes of 0x80 and above pass through, so code-page text is kept.
    return (byte < 0x20 && byte != '\t') || byte == 0x7f;
}

// Control characters other than tab dropped, at most the cap kept, the
// marker after a cut. Text that already carries the marker keeps it.
std::string CleanMessage(std::string_view text)
{
    std::string clean;
    clean.reserve(std::min(text.size(), MaxMessageBytes + CutLineMarker.size()));
    for (const char byte : text) {
        if (IsDropped(static_cast<unsigned char>(byte)))
            continue;
        // The cut happens only once more than cap plus marker bytes would be kept. A line already
        // cut to the cap with its marker (4096 + 6 = 4102 bytes) passes unchanged; one more byte
        // cuts it back to 4096 and appends the marker, again 4102 bytes.
        if (clean.size() == MaxMessageBytes + CutLineMarker.size()) {
            clean.resize(MaxMessageBytes);
            clean += CutLineMarker;
            break;
        }
        clean += byte;
    }
    return clean;
}

std::string EndingWords(const ProcessEnding& ending)
{
    switch (ending.kind) {
    case ProcessEnding::Kind::Exited:
        return "exit " + std::to_string(ending.code) + " " + std::to_string(ending.milliseconds);
    case ProcessEnding::Kind::Signalled:
        return "signal " + std::to_string(ending.code) + " " + std::to_string(ending.milliseconds);
    case ProcessEnding::Kind::NotStarted:
        break;
    }
    // NotStarted becomes "missing" and drops the code and time; ParseEnding turns "missing" back
    // into a default ending.
    return "missing";
}

template <class Number>
bool ReadNumber(std::string_view& words, Number& number)
{
    // A field ends at the next blank or at the end. It fails when it is empty, has trailing
    // non-digits such as "12x", or overflows Number. On success the separating blank is consumed
    // as well.
    const std::size_t end = std::min(words.find(' '), words.size());
    const auto [stop, error] = std::from_chars(words.data(), words.data() + end, number);
    if (error != std::errc() || stop != words.data() + end || end == 0)
        return false;
    words.remove_prefix(end == words.size() ? end : end + 1);
    return true;
}

std::optional<ProcessEnding> ParseEnding(std::string_view words)
{
    ProcessEnding ending;
    if (words == "missing")
        return ending;
    if (words.starts_with("exit "))
        ending.kind = ProcessEnding::Kind::Exited;
    else if (words.starts_with("signal "))
        ending.kind = ProcessEnding::Kind::Signalled;
    else
        return std::nullopt;
    // The starts_with checks above guarantee there is a blank, so find cannot return npos here.
    words.remove_prefix(words.find(' ') + 1);
    if (!ReadNumber(words, ending.code) || !ReadNumber(words, ending.milliseconds) || !words.empty())
        return std::nullopt;
    return ending;
}

std::optional<BuildRecord> ParseRecord(std::string_view line)
{
    // Received message text is cleaned again, so a sender that skipped EncodeRecord still cannot
    // pass control bytes or overlong text.
    if (line.starts_with("M "))
        return BuildRecord{BuildRecord::Kind::Message, CleanMessage(line.substr(2)), {}};
    const bool compile = line.starts_with("C ");
    if (!compile && !line.starts_with("P "))
        return std::nullopt;
    const std::optional<ProcessEnding> ending = ParseEnding(line.substr(2));
    if (!ending)
        return std::nullopt;
    return BuildRecord{compile ? BuildRecord::Kind::CompileEnded : BuildRecord::Kind::ProgramEnded, {}, *ending};
}

// Digits at `at`, then the given stop character: the number, and `at` past the stop.
std::optional<int> NumberThen(std::string_view line, std::size_t& at, char stop)
{
    std::size_t end = at;
    // At most nine digits are read, and any value up to 999999999 fits in int, so the conversion
    // below cannot overflow. A tenth digit fails the stop check.
    while (end < line.size() && end - at < 9 && line[end] >= '0' && line[end] <= '9')
        ++end;
    if (end == at || end >= line.size() || line[end] != stop)
        return std::nullopt;
    int number = 0;
    // The result is not checked because the range was just verified to hold only digits.
    std::from_chars(line.data() + at, line.data() + end, number);
    at = end + 1;
    return number;
}

} // namespace

std::string EncodeRecord(const BuildRecord& record)
{
    switch (record.kind) {
    case BuildRecord::Kind::Message:
        return "M " + CleanMessage(record.text) + "\n";
    case BuildRecord::Kind::CompileEnded:
        return "C " + EndingWords(record.ending) + "\n";
    case BuildRecord::Kind::ProgramEnded:
        return "P " + EndingWords(record.ending) + "\n";
    }
    return {};
}

void MessageLineSplitter::Keep(char byte)
{
    // This marks that the line has visible content, which lets Finish tell an unfinished line from
    // output that held only escapes or control bytes.
    started_ = true;
    if (line_.size() < MaxMessageBytes)
        line_ += byte;
    else
        cut_ = true;
}

std::string MessageLineSplitter::EndLine()
{
    // The moved-from string is cleared below so that it is empty for the next line.
    std::string line = std::move(line_);
    if (cut_)
        line += CutLineMarker;
    line_.clear();
    cut_ = false;
    started_ = false;
    return line;
}

std::vector<std::string> MessageLineSplitter::Feed(std::string_view bytes)
{
    std::vector<std::string> lines;
    for (const char byte : bytes) {
        // A newline ends the line even inside an escape, so a broken sequence cannot swallow the
        // lines after it.
        if (byte == '\n') {
            escape_ = Escape::None;
            lines.push_back(EndLine());
            continue;
        }
        switch (escape_) {
        case Escape::None:
            if (byte == EscapeByte)
                escape_ = Escape::Start;
            else if (!IsDropped(static_cast<unsigned char>(byte)))
                Keep(byte);
            break;
        case Escape::Start:
            // After ESC, "[" starts a control sequence, and "]", "P", "_" or "^" start a string
            // sequence. Any other byte ends a two-byte escape and is dropped with it.
            escape_ = byte == '[' ? Escape::Csi : (byte == ']' || byte == 'P' || byte == '_' || byte == '^') ? Escape::String : Escape::None;
            break;
        case Escape::Csi:
            // The parameters are skipped up to the final byte. For example, in ESC [ 1 ; 3 1 m,
            // "1;31" is skipped and "m" ends the sequence.
            if (byte >= 0x40 && byte <= 0x7e)
                escape_ = Escape::None;
            break;
        case Escape::String:
            // A string sequence ends at BEL or at ESC followed by any byte. That following byte is
            // dropped in StringEnd.
            if (byte == Bell)
                escape_ = Escape::None;
            else if (byte == EscapeByte)
                escape_ = Escape::StringEnd;
            break;
        case Escape::StringEnd:
            escape_ = Escape::None;
            break;
        }
    }
    return lines;
}

std::optional<std::string> MessageLineSplitter::Finish()
{
    // Resetting here lets output that arrives after Finish start outside any escape.
    escape_ = Escape::None;
    if (!started_ && line_.empty())
        return std::nullopt;
    return EndLine();
}

std::vector<BuildRecord> BuildRecordParser::Feed(std::string_view bytes)
{
    // A record line is never longer than its letter, a blank, the kept text
    // and the marker.
    constexpr std::size_t longest = 2 + MaxMessageBytes + CutLineMarker.size();
    std::vector<BuildRecord> records;
    while (!bytes.empty()) {
        // With no newline, the whole piece is added and the loop stops, so the partial line waits
        // for the next Feed.
        const std::size_t end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        // line_ never grows past longest, so room cannot wrap. Bytes beyond it are dropped, and
        // cut_ records the loss until the line ends.
        const std::size_t room = longest - line_.size();
        line_.append(piece.substr(0, room));
        cut_ = cut_ || piece.size() > room;
        if (end == std::string_view::npos)
            break;
        // Only message lines get the marker. Cut lines of other kinds go to ParseRecord as they
        // are.
        if (cut_ && line_.starts_with("M "))
            line_ += CutLineMarker;
        if (std::optional<BuildRecord> record = ParseRecord(line_))
            records.push_back(std::move(*record));
        line_.clear();
        cut_ = false;
        bytes.remove_prefix(end + 1);
    }
    return records;
}

MessageSeverity SeverityOf(std::string_view line)
{
    // Errors are tested first, so a line that contains both words counts as an error.
    if (line.find(": error:") != std::string_view::npos || line.find(": fatal error:") != std::string_view::npos)
        return MessageSeverity::Error;
    if (line.find(": warning:") != std::string_view::npos)
        return MessageSeverity::Warning;
    return MessageSeverity::Other;
}

std::optional<MessageLocation> LocationOf(std::string_view line)
{
    // The lines of an include chain name their file after these words.
    while (line.starts_with(' '))
        line.remove_prefix(1);
    for (const std::string_view lead : {std::string_view("In file included from "), std::string_view("from ")}) {
        if (line.starts_with(lead))
            line.remove_prefix(lead.size());
    }
    if (line.starts_with(':'))
        return std::nullopt;
    for (std::size_t colon = line.find(':', 1); colon != std::string_view::npos; colon = line.find(':', colon + 1)) {
        std::size_t at = colon + 1;
        const std::optional<int> number = NumberThen(line, at, ':');
        if (!number)
            continue;
        // A line number of 0 ends the search instead of trying later colons.
        if (*number <= 0)
            return std::nullopt;
        MessageLocation location{std::string(line.substr(0, colon)), *number, 0};
        // A column needs its own trailing colon. For example, "a.c:12: error" gives column 0.
        if (const std::optional<int> column = NumberThen(line, at, ':'))
            location.column = *column;
        return location;
    }
    return std::nullopt;
}

} // namespace kw
