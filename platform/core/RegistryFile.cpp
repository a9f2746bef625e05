#include "platform/core/RegistryFile.h"

#include "platform/core/text/AsciiCase.h"
#include "platform/core/text/Lines.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace kw {

namespace {

constexpr RegStatus InvalidParameter = 87;  // ERROR_INVALID_PARAMETER
constexpr std::string_view Signature = "REGEDIT4";
constexpr std::string_view LineEnd = "\r\n";
// The registry editor breaks hex data once a line passes this column, which
// keeps every line within 80 columns including the trailing backslash.
constexpr std::size_t WrapColumn = 76;
constexpr std::string_view ContinuationIndent = "  ";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = ToLowerAscii(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// 1 to 8 hex digits, nothing else.
std::optional<std::uint32_t> ParseHexNumber(std::string_view digits)
{
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        const int digit = HexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

// Every component named, storable in a header line, and within the limits.
bool IsValidKeyPath(std::string_view path)
{
    std::size_t depth = 0;  // levels below the root name
    for (std::size_t start = 0;; ++depth) {
        const std::size_t end = std::min(path.find('\\', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part.size() > MaxKeyNameLength || part.find_first_of("\r\n") != std::string_view::npos)
            return false;
        if (end == path.size())
            return depth <= MaxKeyDepth;
        start = end + 1;
    }
}

// FNV-1a over the folded bytes, then mixed so that every bit counts in a
// table indexed by the low bits.
std::uint64_t FoldedHash(std::string_view name)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (char c : name)
        hash = (hash ^ static_cast<unsigned char>(ToLowerAscii(c))) * 0x100000001b3u;
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdu;
    return hash ^ (hash >> 33);
}

// Entries found by name ignoring ASCII case in a flat table, usually in one
// probe, so a file with many keys or values reads in time in step with its
// size. The names stay with their entries; the table holds hashes and
// positions only.
class FoldedNameIndex {
public:
    // The position of the entry named like `name`, or nullopt after taking
    // `added` as that name's entry.
    template <class NameOf>
    std::optional<std::size_t> FindOrAdd(std::string_view name, std::size_t added, const NameOf& nameOf)
    {
        if (2 * (count_ + 1) > slots_.size())
            Grow();
        const std::uint64_t hash = FoldedHash(name);
        for (std::size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            Slot& slot = slots_[i];
            if (slot.entry == Empty) {
                slot = {hash, added};
                ++count_;
                return std::nullopt;
            }
            if (slot.hash == hash && EqualsIgnoringAsciiCase(nameOf(slot.entry), name))
                return slot.entry;
        }
    }

private:
    static constexpr std::size_t Empty = static_cast<std::size_t>(-1);
    struct Slot {
        std::uint64_t hash = 0;
        std::size_t entry = Empty;
    };

    void Grow()
    {
        std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(std::max<std::size_t>(8, 2 * slots_.size())));
        for (const Slot& slot : old) {
            if (slot.entry == Empty)
                continue;
            std::size_t i = slot.hash & (slots_.size() - 1);
            while (slots_[i].entry != Empty)
                i = (i + 1) & (slots_.size() - 1);
            slots_[i] = slot;
        }
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

// `path` names `key` itself or one of its ancestors, ignoring ASCII case.
bool IsSameOrAncestor(const std::string& path, const std::string& key)
{
    if (key.size() < path.size() || (key.size() > path.size() && key[path.size()] != '\\'))
        return false;
    return StartsWithIgnoringAsciiCase(key, path);
}

// ----- reading -----

// A quoted name or text starting at text[pos]; moves pos past the closing quote.
// Only \\ and \" are escapes: anything else after a backslash is not ours to guess.
std::optional<std::string> ParseQuoted(std::string_view text, std::size_t& pos)
{
    if (pos >= text.size() || text[pos] != '"')
        return std::nullopt;
    std::string result;
    for (++pos; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '"') {
            ++pos;
            return result;
        }
        if (c == '\\') {
            if (++pos >= text.size() || (text[pos] != '\\' && text[pos] != '"'))
                return std::nullopt;
        }
        result += text[pos];
    }
    return std::nullopt;
}

// "xx,xx,..." with exactly two hex digits per byte; empty is no bytes.
std::optional<std::string> ParseHexBytes(std::string_view list)
{
    std::string bytes;
    if (Trim(list).empty())
        return bytes;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = list.find(',', start);
        const std::string_view item = Trim(list.substr(start, end == std::string_view::npos ? end : end - start));
        if (item.size() != 2 || HexDigitValue(item[0]) < 0 || HexDigitValue(item[1]) < 0)
            return std::nullopt;
        bytes += static_cast<char>(HexDigitValue(item[0]) * 16 + HexDigitValue(item[1]));
        if (end == std::string_view::npos)
            return bytes;
        start = end + 1;
    }
}

struct TypedData {
    std::uint32_t type;
    std::string data;
};

// The right-hand side of a value line.
std::optional<TypedData> ParseData(std::string_view text)
{
    if (!text.empty() && text.front() == '"') {
        std::size_t pos = 0;
        auto value = ParseQuoted(text, pos);
        if (!value || pos != text.size())
            return std::nullopt;
        return TypedData{REG_SZ_TYPE, *value + '\0'};
    }
    if (StartsWithIgnoringAsciiCase(text, "dword:")) {
        const auto number = ParseHexNumber(text.substr(6));
        if (!number)
            return std::nullopt;
        std::string data(4, '\0');
        for (std::size_t i = 0; i < 4; ++i)
            data[i] = static_cast<char>((*number >> (8 * i)) & 0xffu);
        return TypedData{REG_DWORD_TYPE, data};
    }
    if (!StartsWithIgnoringAsciiCase(text, "hex"))
        return std::nullopt;
    text.remove_prefix(3);
    std::uint32_t type = REG_BINARY_TYPE;
    if (!text.empty() && text.front() == '(') {
        const std::size_t close = text.find(')');
        if (close == std::string_view::npos)
            return std::nullopt;
        const auto number = ParseHexNumber(text.substr(1, close - 1));
        if (!number)
            return std::nullopt;
        type = *number;
        text.remove_prefix(close + 1);
    }
    if (text.empty() || text.front() != ':')
        return std::nullopt;
    auto bytes = ParseHexBytes(text.substr(1));
    if (!bytes)
        return std::nullopt;
    return TypedData{type, std::move(*bytes)};
}

// Keys and values are found by folded name as the file is read, so that a
// key with many values, or a file with many headers, reads in one pass.
class Parser {
public:
    explicit Parser(std::string_view bytes) : lines_(SplitLines(bytes)) {}

    std::optional<Hive> Run()
    {
        if (lines_.empty() || Trim(lines_[0]) != Signature)
            return std::nullopt;
        for (next_ = 1; next_ < lines_.size();) {
            if (!ParseLine(Trim(lines_[next_++])))
                return std::nullopt;
        }
        return std::move(hive_);
    }

private:
    static constexpr std::size_t NoKey = static_cast<std::size_t>(-1);

    bool ParseLine(std::string_view line)
    {
        if (line.empty() || line.front() == ';')
            return true;
        if (line.front() == '[')
            return ParseHeader(line);
        if (line.front() == '@' || line.front() == '"')
            return ParseValue(WithContinuations(line));
        return false;
    }

    // Deletion headers ("[-key]") are refused rather than applied or ignored:
    // a hive that asks for something we would not do is not ours to rewrite.
    // A header's ancestors get no entries: they exist through it.
    bool ParseHeader(std::string_view line)
    {
        if (line.size() < 3 || line.back() != ']' || line[1] == '-')
            return false;
        const std::string_view path = line.substr(1, line.size() - 2);
        if (!IsValidKeyPath(path))
            return false;
        const auto existing = keyIndex_.FindOrAdd(path, hive_.keys.size(),
                                                   [this](std::size_t key) -> const std::string& { return hive_.keys[key].path; });
        current_ = existing.value_or(hive_.keys.size());
        if (!existing) {
            hive_.keys.push_back(HiveKey{std::string(path), {}});
            valueIndex_.emplace_back();
        }
        return true;
    }

    // Hex data may go on over lines ending in a backslash.
    std::string_view WithContinuations(std::string_view line)
    {
        if (line.empty() || line.back() != '\\')
            return line;
        joined_.assign(line);
        while (!joined_.empty() && joined_.back() == '\\') {
            if (next_ >= lines_.size())
                return {};  // continued past the end: rejected as unparseable
            joined_.pop_back();
            joined_ += Trim(lines_[next_++]);
        }
        return joined_;
    }

    // Deletion lines ("x"=-) are refused for the same reason as deletion headers.
    bool ParseValue(std::string_view line)
    {
        if (current_ == NoKey || line.empty())
            return false;
        std::string name;
        std::size_t pos = 1;
        if (line.front() == '"') {
            pos = 0;
            auto quoted = ParseQuoted(line, pos);
            if (!quoted || quoted->size() > MaxValueNameLength)
                return false;
            name = std::move(*quoted);
        }
        const std::string_view rest = Trim(line.substr(pos));
        if (rest.empty() || rest.front() != '=')
            return false;
        auto data = ParseData(Trim(rest.substr(1)));
        if (!data)
            return false;
        std::vector<HiveValue>& values = hive_.keys[current_].values;
        const auto existing = valueIndex_[current_].FindOrAdd(
            name, values.size(), [&values](std::size_t value) -> const std::string& { return values[value].name; });
        if (!existing) {
            values.push_back(HiveValue{std::move(name), data->type, std::move(data->data)});
        } else {  // a later line wins, under the spelling of the first
            values[*existing].type = data->type;
            values[*existing].data = std::move(data->data);
        }
        return true;
    }

    std::vector<std::string_view> lines_;
    std::size_t next_ = 0;
    std::string joined_;  // a value line continued over several
    Hive hive_;
    FoldedNameIndex keyIndex_;
    std::vector<FoldedNameIndex> valueIndex_;  // one for each entry
    std::size_t current_ = NoKey;  // the entry of the last header
};

// ----- writing -----

std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// The plain "text" form says "text plus one NUL"; a line break in it could not be read back.
bool HasPlainForm(const HiveValue& value)
{
    const std::string& data = value.data;
    return value.type == REG_SZ_TYPE && !data.empty() && data.back() == '\0'
        && data.find_first_of(std::string_view("\0\r\n", 3)) == data.size() - 1;
}

std::string HexByte(unsigned char byte)
{
    constexpr std::string_view digits = "0123456789abcdef";
    return {digits[byte >> 4], digits[byte & 0xfu]};
}

std::string HexTypePrefix(std::uint32_t type)
{
    if (type == REG_BINARY_TYPE)
        return "hex:";
    std::string digits;
    do {
        digits.insert(digits.begin(), HexByte(static_cast<unsigned char>(type & 0xfu))[1]);
        type >>= 4;
    } while (type != 0);
    return "hex(" + digits + "):";
}

void AppendHexData(std::string& out, std::size_t column, const std::string& data)
{
    for (std::size_t i = 0; i < data.size(); ++i) {
        out += HexByte(static_cast<unsigned char>(data[i]));
        column += 2;
        if (i + 1 == data.size())
            break;
        out += ',';
        ++column;
        if (column > WrapColumn) {
            out += '\\';
            out += LineEnd;
            out += ContinuationIndent;
            column = ContinuationIndent.size();
        }
    }
}

std::string DwordText(const std::string& data)
{
    std::string text;
    for (std::size_t i = 4; i-- > 0;)
        text += HexByte(static_cast<unsigned char>(data[i]));
    return text;
}

std::string ValueLine(const HiveValue& value)
{
    std::string line = value.name.empty() ? "@=" : Quoted(value.name) + "=";
    if (HasPlainForm(value))
        return line + Quoted(value.data.substr(0, value.data.size() - 1));
    if (value.type == REG_DWORD_TYPE && value.data.size() == 4)
        return line + "dword:" + DwordText(value.data);
    line += HexTypePrefix(value.type);
    AppendHexData(line, line.size(), value.data);
    return line;
}

} // namespace

const HiveValue* HiveKey::FindValue(const std::string& name) const
{
    const auto found = std::find_if(values.begin(), values.end(),
                                    [&name](const HiveValue& v) { return EqualsIgnoringAsciiCase(v.name, name); });
    return found == values.end() ? nullptr : &*found;
}

HiveValue* HiveKey::FindValue(const std::string& name)
{
    return const_cast<HiveValue*>(std::as_const(*this).FindValue(name));
}

bool HiveKey::SetValue(const std::string& name, std::uint32_t type, const std::string& data)
{
    HiveValue* existing = FindValue(name);
    if (!existing) {
        values.push_back(HiveValue{name, type, data});
        return true;
    }
    if (existing->type == type && existing->data == data)
        return false;
    existing->type = type;
    existing->data = data;
    return true;
}

bool HiveKey::RemoveValue(const std::string& name)
{
    return std::erase_if(values, [&name](const HiveValue& v) { return EqualsIgnoringAsciiCase(v.name, name); }) > 0;
}

const HiveKey* Hive::FindKey(const std::string& path) const
{
    const auto found = std::find_if(keys.begin(), keys.end(),
                                    [&path](const HiveKey& k) { return EqualsIgnoringAsciiCase(k.path, path); });
    return found == keys.end() ? nullptr : &*found;
}

HiveKey* Hive::FindKey(const std::string& path)
{
    return const_cast<HiveKey*>(std::as_const(*this).FindKey(path));
}

bool Hive::HasKey(const std::string& path) const
{
    return std::any_of(keys.begin(), keys.end(), [&path](const HiveKey& k) { return IsSameOrAncestor(path, k.path); });
}

bool Hive::CreateKey(const std::string& path)
{
    // The deepest level that exists already: everything above it exists too.
    std::size_t existing = path.size();
    while (existing != std::string::npos && !HasKey(path.substr(0, existing)))
        existing = path.rfind('\\', existing - 1);
    // A root key gets no entry of its own.
    std::size_t cut = existing == std::string::npos ? path.find('\\') : existing;
    if (existing == path.size() || cut == std::string::npos)
        return false;
    while (cut != std::string::npos) {
        cut = path.find('\\', cut + 1);
        keys.push_back(HiveKey{path.substr(0, cut), {}});
    }
    return true;
}

HiveKey* Hive::EntryForValues(const std::string& path)
{
    if (HiveKey* entry = FindKey(path))
        return entry;
    if (path.find('\\') == std::string::npos || !HasKey(path))
        return nullptr;
    keys.push_back(HiveKey{path, {}});
    return &keys.back();
}

std::optional<std::string> RootKeyPath(RegHandle root)
{
    if (root == HKEY_LOCAL_MACHINE_HANDLE)
        return "HKEY_LOCAL_MACHINE";
    if (root == HKEY_CURRENT_USER_HANDLE)
        return "HKEY_CURRENT_USER";
    return std::nullopt;
}

RegHandle KeyHandleTable::Open(const std::string& path)
{
    const RegHandle key = next_++;
    paths_.emplace(key, path);
    return key;
}

std::optional<std::string> KeyHandleTable::PathOf(RegHandle key) const
{
    if (auto root = RootKeyPath(key))
        return root;
    const auto found = paths_.find(key);
    if (found == paths_.end())
        return std::nullopt;
    return found->second;
}

std::optional<std::string> JoinKeyPath(const std::string& parent, const std::string& subKey)
{
    if (subKey.empty())
        return parent;
    std::string path = parent + '\\' + subKey;
    if (!IsValidKeyPath(path))
        return std::nullopt;
    return path;
}

bool IsStorableValueName(const std::string& name)
{
    return name.size() <= MaxValueNameLength && name.find_first_of("\r\n") == std::string::npos;
}

RegStatus QueryStoredValue(const HiveValue* value, std::uint32_t* type, unsigned char* data,
                           std::uint32_t* size)
{
    if (data && !size)
        return InvalidParameter;
    if (!value)
        return REG_FILE_NOT_FOUND;
    const auto needed = static_cast<std::uint32_t>(value->data.size());
    if (type)
        *type = value->type;
    if (!data) {
        if (size)
            *size = needed;
        return REG_OK;
    }
    const bool fits = *size >= needed;
    *size = needed;
    if (!fits)
        return REG_MORE_DATA;
    std::memcpy(data, value->data.data(), needed);
    return REG_OK;
}

namespace RegistryFile {

std::optional<Hive> Parse(const std::string& bytes)
{
    return Parser(bytes).Run();
}

std::string Serialize(const Hive& hive)
{
    std::string out(Signature);
    out += LineEnd;
    out += LineEnd;
    for (const HiveKey& key : hive.keys) {
        out += '[';
        out += key.path;
        out += ']';
        out += LineEnd;
        for (const HiveValue& value : key.values) {
            out += ValueLine(value);
            out += LineEnd;
        }
        out += LineEnd;
    }
    return out;
}

} // namespace RegistryFile

} // namespace kw
