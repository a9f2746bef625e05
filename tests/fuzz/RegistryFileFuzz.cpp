// Feeds arbitrary bytes to the hive's file reader, as they are and behind the
// REGEDIT4 signature line, and checks what every file that reads must
// satisfy: written back, it reads as the same keys and values, and writing
// that again gives the same bytes; the file written is at most about three
// times the size of the file read, and each key it lists exists.
//
// Seeds: the files in hive/ beside this file; dictionary: hive.dict.

#include "platform/core/RegistryFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

void Require(bool condition)
{
    if (!condition) std::abort();
}

void Check(const std::string& input)
{
    const std::optional<kw::Hive> hive = kw::RegistryFile::Parse(input);
    if (!hive) return;
    const std::string written = kw::RegistryFile::Serialize(*hive);
    // Text that the plain form cannot hold (a NUL, a lone CR) is written as
    // hex, three characters a byte and a line break every 25 bytes.
    Require(written.size() <= 4 * input.size() + 16);
    const std::optional<kw::Hive> again = kw::RegistryFile::Parse(written);
    Require(again.has_value());
    Require(*again == *hive);
    Require(kw::RegistryFile::Serialize(*again) == written);
    // Keys that differ only in case are one key: each listed key finds itself.
    for (const kw::HiveKey& key : again->keys)
        Require(again->FindKey(key.path) == &key && again->HasKey(key.path));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Check(bytes);
    Check("REGEDIT4\r\n" + bytes);
    return 0;
}
