/*
 * Holds the hive as a flat list of key entries by full path, searched linearly and ignoring ASCII
 * case. A key's existence follows from the entries' paths, so CreateKey appends entries only below
 * the deepest level that exists and EntryForValues adds a header for an ancestor-only key. Handles
 * map to paths in a table that counts up.
 */
#include "platform/core/RegistryHiveModel.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kw {

namespace {

// `path` names `key` itself or one of its ancestors, ignoring ASCII case.
bool IsSameOrAncestor(const std::string& path, const std::string& key)
{
    // The key must be exactly `path` or go on with a backslash right after it, so R\AB is not
    // taken for a child of R\A.
    if (key.size() < path.size() || (key.size() > path.size() && key[path.size()] != '\\'))
        return false;
    return StartsWithIgnoringAsciiCase(key, path);
}

} // namespace

bool IsValidKeyPath(std::string_view path)
{
    std::size_t depth = 0;  // levels below the root name
    // One component per pass, up to the next backslash: R\A\B gives depths 0, 1 and 2 and passes;
    // a doubled or trailing backslash, or an empty path, gives an empty component and fails.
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
    // The only case that reports no change: the same type and the same bytes.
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
    // Walks up one level per pass. With only R\A stored, creating R\A\B\C tests R\A\B\C and R\A\B
    // and stops at R\A; the loop below then appends R\A\B and R\A\B\C.
    while (existing != std::string::npos && !HasKey(path.substr(0, existing)))
        existing = path.rfind('\\', existing - 1);
    // A root key gets no entry of its own.
    std::size_t cut = existing == std::string::npos ? path.find('\\') : existing;
    // Either nothing is missing, or the path is a lone root name, which gets no entry.
    if (existing == path.size() || cut == std::string::npos)
        return false;
    // Each pass appends the next deeper prefix, spelled as in `path`; npos makes substr take the
    // whole path and ends the loop.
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
    // A lone root name or a key nothing covers gets no entry; a key known only as an ancestor gets
    // a header appended.
    if (path.find('\\') == std::string::npos || !HasKey(path))
        return nullptr;
    keys.push_back(HiveKey{path, {}});
    // Like FindKey's pointers, this one holds only until `keys` next grows.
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
    // Handles count up from 1 and are not reused, so opening one path twice gives two handles.
    const RegHandle key = next_++;
    paths_.emplace(key, path);
    return key;
}

std::optional<std::string> KeyHandleTable::PathOf(RegHandle key) const
{
    // Root handles are answered before the table: they need no Open, and Close cannot remove them.
    if (auto root = RootKeyPath(key))
        return root;
    const auto found = paths_.find(key);
    if (found == paths_.end())
        return std::nullopt;
    return found->second;
}

std::optional<std::string> JoinKeyPath(const std::string& parent, const std::string& subKey)
{
    // An empty subKey returns `parent` unchecked; otherwise the whole joined path is checked, so a
    // trailing backslash in subKey fails.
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
    // Checked first: data without size is a parameter error even for a missing value.
    if (data && !size)
        return REG_INVALID_PARAMETER;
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
    // Too small: *size still gets the needed length and the type is written, but nothing is
    // copied. A 10-byte value in a 4-byte buffer sets *size to 10 and returns REG_MORE_DATA.
    const bool fits = *size >= needed;
    *size = needed;
    if (!fits)
        return REG_MORE_DATA;
    std::memcpy(data, value->data.data(), needed);
    return REG_OK;
}

} // namespace kw
