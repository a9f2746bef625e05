#pragma once
// The twelve toolchain strings, their registry key, and the load and save
// sequences that the main window and the Compiler Options dialog share.

#include <array>
#include <cstddef>
#include <functional>
#include <string>

namespace kw {

struct TToolchainSettings {
    std::string PCCompiler;
    std::string PCCSwitches;
    std::string PCLinker;
    std::string PCLSwitches;
    std::string PCInclude;
    std::string PCLib;
    std::string GP2XCompiler;
    std::string GP2XCSwitches;
    std::string GP2XLinker;
    std::string GP2XLSwitches;
    std::string GP2XInclude;
    std::string GP2XLib;
};

// Where a setting stands in Compiler Options: its page (one per target) and
// its row there; the build script asks for the same by target and row.
enum class ToolchainPage { PC, GP2X };
enum class ToolchainRow { Compiler, CSwitches, Linker, LSwitches, Include, Lib };

inline constexpr std::size_t ToolchainPageCount = 2;
inline constexpr std::size_t ToolchainRowCount = 6;

struct ToolchainSetting {
    const char* name;  // the registry value's name
    std::string TToolchainSettings::*field;
    ToolchainPage page;
    ToolchainRow row;
};

inline constexpr std::size_t ToolchainSettingCount = ToolchainPageCount * ToolchainRowCount;

// The one table of the twelve: the order of every read and every write, of
// the dialog's edits (Edit1 to Edit12), and where each stands.
inline constexpr std::array<ToolchainSetting, ToolchainSettingCount> ToolchainSettingTable = {{
    {"PCCompiler", &TToolchainSettings::PCCompiler, ToolchainPage::PC, ToolchainRow::Compiler},
    {"PCCSwitches", &TToolchainSettings::PCCSwitches, ToolchainPage::PC, ToolchainRow::CSwitches},
    {"PCLinker", &TToolchainSettings::PCLinker, ToolchainPage::PC, ToolchainRow::Linker},
    {"PCLSwitches", &TToolchainSettings::PCLSwitches, ToolchainPage::PC, ToolchainRow::LSwitches},
    {"PCInclude", &TToolchainSettings::PCInclude, ToolchainPage::PC, ToolchainRow::Include},
    {"PCLib", &TToolchainSettings::PCLib, ToolchainPage::PC, ToolchainRow::Lib},
    {"GP2XCompiler", &TToolchainSettings::GP2XCompiler, ToolchainPage::GP2X, ToolchainRow::Compiler},
    {"GP2XCSwitches", &TToolchainSettings::GP2XCSwitches, ToolchainPage::GP2X, ToolchainRow::CSwitches},
    {"GP2XLinker", &TToolchainSettings::GP2XLinker, ToolchainPage::GP2X, ToolchainRow::Linker},
    {"GP2XLSwitches", &TToolchainSettings::GP2XLSwitches, ToolchainPage::GP2X, ToolchainRow::LSwitches},
    {"GP2XInclude", &TToolchainSettings::GP2XInclude, ToolchainPage::GP2X, ToolchainRow::Include},
    {"GP2XLib", &TToolchainSettings::GP2XLib, ToolchainPage::GP2X, ToolchainRow::Lib},
}};

// The index in the table of the setting at `page` and `row`.
constexpr std::size_t ToolchainSettingIndex(ToolchainPage page, ToolchainRow row)
{
    std::size_t i = 0;
    while (i < ToolchainSettingTable.size() &&
           (ToolchainSettingTable[i].page != page || ToolchainSettingTable[i].row != row))
        ++i;
    return i;
}

// Every page and row has its setting, so the index below is always in the table.
static_assert([] {
    for (std::size_t page = 0; page < ToolchainPageCount; ++page) {
        for (std::size_t row = 0; row < ToolchainRowCount; ++row) {
            if (ToolchainSettingIndex(static_cast<ToolchainPage>(page), static_cast<ToolchainRow>(row)) !=
                page * ToolchainRowCount + row)
                return false;
        }
    }
    return true;
}());

// The setting at `page` and `row`, as the build script reads it.
constexpr std::string TToolchainSettings::*ToolchainSettingField(ToolchainPage page, ToolchainRow row)
{
    return ToolchainSettingTable[ToolchainSettingIndex(page, row)].field;
}

inline constexpr const char* ToolchainKeyParent = "SOFTWARE";
inline constexpr const char* ToolchainKey = "Kestrelwork";

// Reads the twelve values in table order and hands each to `store` (with its
// index) before the next is read, so a failure leaves the earlier targets
// updated and the later ones as they were.
void RunToolchainLoadSequence(const std::function<void(std::size_t, const std::string&)>& store);

// Creates the key, writes the default value "Kestrelwork", then the twelve
// texts that `text` gives for each index, in table order.
void RunToolchainSaveSequence(const std::function<std::string(std::size_t)>& text);

// The load sequence with a settings record as its targets.
void LoadToolchainSettingsInto(TToolchainSettings& settings);

} // namespace kw
