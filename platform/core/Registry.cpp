/*
 * Implements TRegistry on top of a RegistryBackend, holding at most one open key handle in
 * current_. Every key path is resolved against Base(), so opening "A" and then "B" reaches A\B,
 * while SetRootKey or CloseKey returns later opens to the root. Values are exchanged with the
 * backend as raw bytes, and the destructor closes whatever key is still current.
 */
#include "platform/core/Registry.h"

#include "platform/core/Exceptions.h"

#include <algorithm>
#include <vector>

namespace kw {

TRegistry::TRegistry(RegistryBackend& backend) : backend_(backend) {}

TRegistry::~TRegistry()
{
    CloseKey();
}

void TRegistry::SetRootKey(RegHandle root)
{
    CloseKey();
    root_ = root;
}

bool TRegistry::OpenKey(const std::string& key)
{
    RegHandle opened = 0;
    // The new key is opened before the old one is closed, so a failed open leaves the current key
    // usable.
    if (backend_.CreateKey(Base(), key, opened) != REG_OK)
        return false;
    CloseKey();
    current_ = opened;
    return true;
}

void TRegistry::CreateKey(const std::string& key)
{
    RegHandle created = 0;
    if (backend_.CreateKey(Base(), key, created) != REG_OK)
        throw Exception(Format("Failed to create key %s", key));
    // Only the key's existence matters here; its handle is closed at once and current_ is left
    // untouched.
    backend_.CloseKey(created);
}

void TRegistry::CloseKey()
{
    if (current_) {
        backend_.CloseKey(*current_);
        current_.reset();
    }
}

std::string TRegistry::ReadString(const std::string& name)
{
    if (!current_)
        return {};
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    // The first query passes no buffer and only learns the size; a value of size 0 reads as "".
    if (backend_.QueryValue(*current_, name, &type, nullptr, &size) != REG_OK || size == 0)
        return {};
    std::vector<unsigned char> buffer(size);
    if (backend_.QueryValue(*current_, name, &type, buffer.data(), &size) != REG_OK)
        throw Exception(Format("Failed to get data for '%s'", name));
    if (type != REG_SZ_TYPE && type != REG_EXPAND_SZ_TYPE)
        throw Exception(Format("Invalid data type for '%s'", name));
    // The text ends at its first NUL; a read that came back shorter ends there too.
    std::string text(reinterpret_cast<const char*>(buffer.data()), std::min<std::size_t>(size, buffer.size()));
    return text.substr(0, text.find('\0'));
}

void TRegistry::WriteString(const std::string& name, const std::string& value)
{
    const auto* data = reinterpret_cast<const unsigned char*>(value.c_str());
    // The size counts the NUL that c_str() supplies, so "ab" is stored as 3 bytes.
    const auto size = static_cast<std::uint32_t>(value.size() + 1);
    if (!current_ || backend_.SetValue(*current_, name, REG_SZ_TYPE, data, size) != REG_OK)
        throw Exception(Format("Failed to set data for '%s'", name));
}

std::optional<std::uint32_t> TRegistry::ReadInteger(const std::string& name)
{
    if (!current_)
        return std::nullopt;
    std::uint32_t type = 0;
    unsigned char data[4] = {};
    std::uint32_t size = sizeof data;
    const RegStatus status = backend_.QueryValue(*current_, name, &type, data, &size);
    if (status == REG_FILE_NOT_FOUND)
        return std::nullopt;
    // REG_MORE_DATA gets through here so that a value longer than four bytes fails the size check
    // below as a wrong type.
    if (status != REG_OK && status != REG_MORE_DATA)
        throw Exception(Format("Failed to get data for '%s'", name));
    if (type != REG_DWORD_TYPE || size != sizeof data)
        throw Exception(Format("Invalid data type for '%s'", name));
    // Bytes are little-endian: 78 56 34 12 gives 0x12345678. data[3] is widened first so that
    // shifting it by 24 stays unsigned.
    return static_cast<std::uint32_t>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24);
}

void TRegistry::WriteInteger(const std::string& name, std::uint32_t value)
{
    const unsigned char data[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                   static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    if (!current_ || backend_.SetValue(*current_, name, REG_DWORD_TYPE, data, sizeof data) != REG_OK)
        throw Exception(Format("Failed to set data for '%s'", name));
}

} // namespace kw
