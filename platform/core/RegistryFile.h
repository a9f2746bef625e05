#pragma once
// The hive's file format, REGEDIT4 as the Windows registry editor exports it,
// read into and written from the key tree of RegistryHiveModel.h.

#include "platform/core/RegistryHiveModel.h"

#include <optional>
#include <string>

namespace kw {

namespace RegistryFile {

// nullopt when `bytes` is not a REGEDIT4 file we can read back exactly, or
// names a key or value past the registry's limits. Takes time in step with
// the size of the file.
std::optional<Hive> Parse(const std::string& bytes);

// CR LF line ends, hex data wrapped near 80 columns. Names must be storable.
// What Parse reads back from it is equal to `hive`.
std::string Serialize(const Hive& hive);

} // namespace RegistryFile

} // namespace kw
