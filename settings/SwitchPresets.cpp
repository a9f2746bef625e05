/*
 * Splits text into words at spaces and tabs, and treats a preset as a run of consecutive equal
 * words. WithoutSwitches splits the text again after each erase, because erasing shifts the
 * offsets of every later word.
 */
#include "settings/SwitchPresets.h"

#include <optional>
#include <vector>

namespace kw {

namespace {

// Only spaces and tabs separate words; a newline or carriage return stays inside a word.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Half-open offsets [begin, end) into the text that was split.
struct Word {
    std::size_t begin;
    std::size_t end;
};

// For example, "  -a  -b" gives {2,4} and {6,8}; empty or all-blank text gives no words.
std::vector<Word> Words(std::string_view text)
{
    std::vector<Word> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        const std::size_t begin = i;
        while (i < text.size() && !IsBlank(text[i]))
            ++i;
        if (i > begin)
            words.push_back({begin, i});
    }
    return words;
}

// Where the next run of `wanted` starts and ends in `text`, from word `from` on.
struct Run {
    std::size_t firstWord;
    std::size_t begin;
    std::size_t end;
};

std::optional<Run> FindRun(std::string_view text, const std::vector<Word>& words, std::string_view switches,
                           std::size_t from)
{
    const std::vector<Word> wanted = Words(switches);
    if (wanted.empty())
        return std::nullopt;
    // Words are compared whole, so "-W" never matches "-Wall". An empty preset matches nowhere, so
    // it is never held.
    for (std::size_t first = from; first + wanted.size() <= words.size(); ++first) {
        bool same = true;
        for (std::size_t k = 0; k < wanted.size() && same; ++k) {
            const Word have = words[first + k];
            const Word want = wanted[k];
            same = text.substr(have.begin, have.end - have.begin) == switches.substr(want.begin, want.end - want.begin);
        }
        if (same)
            return Run{first, words[first].begin, words[first + wanted.size() - 1].end};
    }
    return std::nullopt;
}

} // namespace

bool HoldsSwitches(std::string_view text, std::string_view switches)
{
    return FindRun(text, Words(text), switches, 0).has_value();
}

std::string WithSwitches(std::string_view text, std::string_view switches)
{
    std::string result(text);
    if (Words(switches).empty() || HoldsSwitches(text, switches))
        return result;
    // For example, "-O2" with "-Wall" gives "-O2 -Wall", and "-O2 " gives "-O2 -Wall" without a
    // second blank.
    if (!result.empty() && !IsBlank(result.back()))
        result += ' ';
    result += switches;
    return result;
}

std::string WithoutSwitches(std::string_view text, std::string_view switches)
{
    std::string result(text);
    // Removes one run per pass until none is left, so repeated copies all go.
    for (;;) {
        const std::vector<Word> words = Words(result);
        const std::optional<Run> run = FindRun(result, words, switches, 0);
        if (!run)
            return result;
        std::size_t begin = run->begin;
        std::size_t end = run->end;
        if (run->firstWord > 0) {
            // In "-O2  -Wall -Wextra -g", removing "-Wall -Wextra" erases [3,18) and leaves "-O2
            // -g". The blank after the run remains as the separator.
            begin = words[run->firstWord - 1].end;  // the blanks before the run
        } else {
            // At the start: the blanks around it, so that no blank leads the text.
            begin = 0;
            // For example, removing "-Wall" from "-Wall -g" also takes the following blank and
            // leaves "-g".
            while (end < result.size() && IsBlank(result[end]))
                ++end;
        }
        result.erase(begin, end - begin);
    }
}

} // namespace kw
