#pragma once
// The records a running build script sends back to the program: the lines
// the compiler writes, how the compile ended, and how the program that
// Compile and Run starts ended. One record a line, plain bytes, so that the
// command interpreter, a console helper and the program share one form:
//
//   M <text>                         a line the compiler wrote
//   C exit <code> <milliseconds>     the compile ended with an exit code
//   C signal <number> <milliseconds> the compile was ended by a signal
//   C missing                        the compiler could not be started
//   P exit <code> <milliseconds>     the program ended (also "P signal ...")
//
// A record ends at "\n". Message text holds no control characters other
// than tab, and at most MaxMessageBytes bytes of it are kept.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

inline constexpr std::size_t MaxMessageBytes = 4096;
// Follows the kept part of a line that was longer.
inline constexpr std::string_view CutLineMarker = " [...]";

struct ProcessEnding {
    enum class Kind { Exited, Signalled, NotStarted };
    Kind kind = Kind::NotStarted;
    int code = 0;  // the exit code or the signal's number
    std::int64_t milliseconds = 0;

    bool operator==(const ProcessEnding&) const = default;
};

struct BuildRecord {
    enum class Kind { Message, CompileEnded, ProgramEnded };
    Kind kind = Kind::Message;
    std::string text;      // Message
    ProcessEnding ending;  // CompileEnded, ProgramEnded

    bool operator==(const BuildRecord&) const = default;
};

// The record as sent, "\n" included. Message text is cleaned and capped here.
std::string EncodeRecord(const BuildRecord& record);

// Turns what a compiler writes to its terminal into message lines: colour
// and other terminal escapes removed, carriage returns and other control
// characters dropped (tab kept), each line capped. Memory stays bounded
// whatever the input: a line longer than the cap is cut and the rest of it
// skipped up to its end.
class MessageLineSplitter {
public:
    // The lines completed by `bytes`, in order.
    std::vector<std::string> Feed(std::string_view bytes);
    // The unfinished last line, if any, once the output has ended.
    std::optional<std::string> Finish();

private:
    void Keep(char byte);
    std::string EndLine();

    enum class Escape { None, Start, Csi, String, StringEnd };
    Escape escape_ = Escape::None;
    std::string line_;
    bool cut_ = false;
    bool started_ = false;
};

// Reads records from a byte stream delivered in pieces of any size. A line
// longer than a record can be is cut as a message line is; a line that is
// not a record is skipped.
class BuildRecordParser {
public:
    std::vector<BuildRecord> Feed(std::string_view bytes);

private:
    std::string line_;
    bool cut_ = false;
};

// How a compiler's line counts in the closing line of a build.
enum class MessageSeverity { Other, Error, Warning };
MessageSeverity SeverityOf(std::string_view line);

// Where a message line points: "FILE:LINE:COLUMN: ..." or "FILE:LINE: ...".
// Column is 0 when the line names none.
struct MessageLocation {
    std::string file;
    int line = 0;
    int column = 0;

    bool operator==(const MessageLocation&) const = default;
};
std::optional<MessageLocation> LocationOf(std::string_view line);

} // namespace kw
