#include "platform/console/CommandLine.h"

#include "platform/core/text/AsciiCase.h"

#include <algorithm>
#include <cstddef>

namespace kw {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view SkipBlanks(std::string_view text)
{
    const auto first = std::find_if_not(text.begin(), text.end(), IsBlank);
    return text.substr(static_cast<std::size_t>(first - text.begin()));
}

// Reads the program word from the start of `text`; returns where the rest begins.
std::size_t ReadProgramWord(std::string_view text, std::string& word)
{
    bool quoted = false;
    std::size_t i = 0;
    // Blanks end the word only outside quotes, so an unclosed quote takes the rest of the line.
    // For example, "\"C:\\Program Files\\cc\" -c" gives the word C:\Program Files\cc and returns
    // the index of the blank before -c.
    for (; i < text.size() && (quoted || !IsBlank(text[i])); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else
            word += text[i];
    }
    return i;
}

// Reads one argument starting at a non-blank; returns where it ended.
std::size_t ReadArgument(std::string_view text, std::size_t i, std::string& argument)
{
    bool quoted = false;
    while (i < text.size() && (quoted || !IsBlank(text[i]))) {
        // A run of backslashes is counted first, because its meaning depends on whether a quote
        // follows it. For example, three backslashes and a quote give one backslash and a literal
        // quote, while two backslashes and a quote give one backslash and toggle quoting.
        std::size_t backslashes = 0;
        while (i < text.size() && text[i] == '\\') {
            ++backslashes;
            ++i;
        }
        if (i < text.size() && text[i] == '"') {
            argument.append(backslashes / 2, '\\');
            if (backslashes % 2 == 1) {
                argument += '"';
            } else if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
                argument += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
            ++i;
        } else {
            // Backslashes that are not followed by a quote are kept literally. The next byte may
            // be the end of the text or a blank that ends the argument, so it is checked again.
            argument.append(backslashes, '\\');
            if (i < text.size() && (quoted || !IsBlank(text[i])))
                argument += text[i++];
        }
    }
    return i;
}

// The first word of a line, up to a blank, for recognising our own commands.
std::string_view FirstWord(std::string_view text)
{
    const auto end = std::find_if(text.begin(), text.end(), IsBlank);
    return text.substr(0, static_cast<std::size_t>(end - text.begin()));
}

bool ParsePath(std::string_view text, ScriptCommand& command)
{
    constexpr std::string_view word = "path";
    if (!StartsWithIgnoringAsciiCase(text, word))
        return false;
    const std::string_view rest = text.substr(word.size());
    // "path" alone shows the path. "path" followed only by blanks sets an empty value, because
    // pathValue stays default-empty.
    if (rest.empty() || SkipBlanks(rest).empty()) {
        // "path " with only blanks after it sets an empty value, as "path=" does.
        command.kind = rest.empty() ? ScriptCommand::Kind::ShowPath : ScriptCommand::Kind::SetPath;
        return true;
    }
    if (rest.front() == '=') {
        command.kind = ScriptCommand::Kind::SetPath;
        // Everything after "=" is kept, leading blanks included.
        command.pathValue = std::string(rest.substr(1));
        return true;
    }
    if (IsBlank(rest.front())) {
        command.kind = ScriptCommand::Kind::SetPath;
        command.pathValue = std::string(SkipBlanks(rest));
        return true;
    }
    // A word such as "pathext" is not this command, so the line falls through to a program call.
    return false;
}

} // namespace

std::vector<std::string> SplitArguments(std::string_view text)
{
    std::vector<std::string> arguments;
    std::size_t i = 0;
    for (;;) {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        // The index returns to the end only after trailing blanks, so those blanks never add an
        // empty argument. A quoted "" still yields one empty argument.
        if (i == text.size())
            return arguments;
        std::string argument;
        i = ReadArgument(text, i, argument);
        arguments.push_back(std::move(argument));
    }
}

ProgramCall SplitCommandLine(std::string_view line)
{
    ProgramCall call;
    const std::string_view text = SkipBlanks(line);
    const std::size_t rest = ReadProgramWord(text, call.program);
    call.arguments = SplitArguments(text.substr(rest));
    return call;
}

ScriptCommand ParseScriptLine(std::string_view line)
{
    ScriptCommand command;
    std::string_view text = SkipBlanks(line);
    // Echo is decided before stripping, and it is off only when the first non-blank byte is "@".
    // The loop below removes any mix of "@" and blanks, so "@ @cc" runs cc.
    command.echo = text.empty() || text.front() != '@';
    while (!text.empty() && (text.front() == '@' || IsBlank(text.front())))
        text.remove_prefix(1);
    if (text.empty()) {
        command.echo = false;
        return command;
    }
    if (ParsePath(text, command))
        return command;
    // The whole first word is compared, so "pauses" runs as a program while "pause now" pauses.
    if (EqualsIgnoringAsciiCase(FirstWord(text), "pause")) {
        command.kind = ScriptCommand::Kind::Pause;
        return command;
    }
    command.kind = ScriptCommand::Kind::Run;
    command.call = SplitCommandLine(text);
    return command;
}

} // namespace kw
