#pragma once
// The registry as the backends keep it in memory: the key tree (the keys that
// have a header of their own, by full path in file order, each with its
// values in order; data kept as raw bytes, whatever the type), the
// registry's limits, and the open keys' handles.

#include "platform/core/RegistryBackend.h"
// Key and value names compare ignoring ASCII case, as in the Windows registry.
#include "platform/core/text/AsciiCase.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

// The Windows registry's own limits, which are also the file's: a file that
// passes one of them is not read at all.
inline constexpr std::size_t MaxKeyNameLength = 255;      // one component of a path
inline constexpr std::size_t MaxValueNameLength = 16383;
inline constexpr std::size_t MaxKeyDepth = 512;           // levels below the root name

struct HiveValue {
    std::string name;  // "" is the key's default value
    std::uint32_t type = REG_NONE_TYPE;
    std::string data;  // raw bytes

    friend bool operator==(const HiveValue&, const HiveValue&) = default;
};

struct HiveKey {
    std::string path;  // full path from the root name, e.g. HKEY_LOCAL_MACHINE\SOFTWARE
    std::vector<HiveValue> values;

    const HiveValue* FindValue(const std::string& name) const;
    HiveValue* FindValue(const std::string& name);
    // Replaces the data and type of an existing value (keeping the case of its
    // name as first written) or appends a new one. False when nothing changed.
    bool SetValue(const std::string& name, std::uint32_t type, const std::string& data);
    bool RemoveValue(const std::string& name);

    friend bool operator==(const HiveKey&, const HiveKey&) = default;
};

// A key exists when it has a header, or when one of its descendants has: a
// file may name a deep key without listing every ancestor, and each key keeps
// only its own path, so the tree costs what its file costs.
struct Hive {
    std::vector<HiveKey> keys;  // the keys with a header of their own

    // The key's entry, when it has a header of its own.
    HiveKey* FindKey(const std::string& path);
    const HiveKey* FindKey(const std::string& path) const;
    // The key has a header, or is an ancestor of a key that has.
    bool HasKey(const std::string& path) const;
    // Adds the key and each missing ancestor below its root name (a root key
    // gets no entry of its own). False when the key existed already.
    bool CreateKey(const std::string& path);
    // The entry that takes the key's values: a key that so far exists only as
    // an ancestor gets a header of its own. Null for a key that does not exist
    // and for a root key without a header.
    HiveKey* EntryForValues(const std::string& path);

    friend bool operator==(const Hive&, const Hive&) = default;
};

// The root key names the backends know: HKEY_LOCAL_MACHINE and, for the
// user's own settings, HKEY_CURRENT_USER.
std::optional<std::string> RootKeyPath(RegHandle root);

// The open keys of a backend: each handle stands for a full key path; the
// root handles stand for their root names without being opened.
class KeyHandleTable {
public:
    RegHandle Open(const std::string& path);
    void Close(RegHandle key) { paths_.erase(key); }
    std::optional<std::string> PathOf(RegHandle key) const;
    std::size_t OpenCount() const { return paths_.size(); }

private:
    std::map<RegHandle, std::string> paths_;
    RegHandle next_ = 1;
};

// Every component named, storable in a header line, and within the limits.
bool IsValidKeyPath(std::string_view path);

// `parent` + "\" + `subKey`, or `parent` for an empty subKey; nullopt when the
// subKey has an empty component or a character a header line cannot hold, or
// when the key would pass the registry's limits.
std::optional<std::string> JoinKeyPath(const std::string& parent, const std::string& subKey);

// False for names the file cannot hold: a line break ends the value line, and
// a name past the registry's limit would make the file unreadable.
bool IsStorableValueName(const std::string& name);

// RegQueryValueExA's answer for a stored value (null: no such value).
RegStatus QueryStoredValue(const HiveValue* value, std::uint32_t* type, unsigned char* data,
                           std::uint32_t* size);

} // namespace kw
