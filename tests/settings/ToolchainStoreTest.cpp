// The toolchain store's load and save sequences, run against every registry
// backend: what they leave in the registry and in their targets, and what
// they report, on first start, without access, on odd values and on failures.

#include "settings/ToolchainSettings.h"

#include "platform/core/Exceptions.h"
#include "tests/support/MemoryRegistry.h"
#include "platform/core/Registry.h"
#include "tests/platform/BackendUnderTest.h"
#include "tests/platform/CaseLabels.h"

#include <gtest/gtest.h>

#include <array>

namespace kw::test {
namespace {

using Texts = std::array<std::string, ToolchainSettingCount>;

// Runs the toolchain load and save sequences against each registry backend and checks what ends up
// in the registry and in the target texts. Numbered builds one distinct text per setting from the
// shared table, so a wrong index or a partly run sequence shows in the result. Load and Save wrap
// the sequences so that a thrown Exception becomes its message and a finished run becomes an empty
// string. The ToolchainStore fixture installs a fresh backend for each test. MemoryRegistry alone
// stages a value that changes between its size query and its read, and a failing write of the
// default value.
Texts Numbered(const std::string& prefix)
{
    Texts texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = prefix + ToolchainSettingTable[i].name;
    return texts;
}

// The message of the sequence's failure, "" when it ran through.
template <typename Sequence>
std::string FailureOf(Sequence sequence)
{
    // Only exceptions of type Exception become text here; any other exception propagates and fails
    // the test as an error.
    try {
        sequence();
    } catch (const Exception& e) {
        return e.what();
    }
    return {};
}

std::string Load(Texts& targets)
{
    return FailureOf([&targets] {
        // The load sequence passes each setting's index and loaded text to the callback, so a
        // target it never reaches keeps its earlier text, which the partial-load tests rely on.
        RunToolchainLoadSequence([&targets](std::size_t i, const std::string& text) { targets[i] = text; });
    });
}

std::string Save(const Texts& texts)
{
    // The save sequence asks for each setting's text by index, so texts must hold one entry per
    // setting in table order.
    return FailureOf([&texts] { RunToolchainSaveSequence([&texts](std::size_t i) { return texts[i]; }); });
}

std::string WithNul(const std::string& text)
{
    // Registry strings count their terminating NUL in the data, e.g. "ab" is stored as the three
    // bytes 'a', 'b', '\0'.
    return text + '\0';
}

HiveValue StringValue(const std::string& name, const std::string& text)
{
    // This is the value a correct save leaves: REG_SZ with exactly one NUL, compared whole against
    // what the backend returns.
    return {name, REG_SZ_TYPE, WithNul(text)};
}

class ToolchainStore : public testing::TestWithParam<BackendKind> {
protected:
    void PutStrings(const Texts& texts)
    {
        for (std::size_t i = 0; i < texts.size(); ++i)
            store->Put(ProductKeyPath, ToolchainSettingTable[i].name, REG_SZ_TYPE, WithNul(texts[i]));
    }

    std::optional<HiveValue> Stored(std::size_t i) const
    {
        return store->Value(ProductKeyPath, ToolchainSettingTable[i].name);
    }

    // Members are destroyed in reverse order, so the override below is removed before this store
    // is destroyed.
    std::unique_ptr<BackendUnderTest> store = GetParam().make();
    ScopedOverride<RegistryBackend> registry{store->Backend()};
};

TEST_P(ToolchainStore, FirstStartWithAccessCreatesTheEmptyProductKey)
{
    // The targets start non-empty, so the check below proves that a missing key clears every
    // target rather than leaving it alone.
    Texts targets = Numbered("stale-");
    EXPECT_EQ(Load(targets), "");
    EXPECT_EQ(targets, Texts{});
    // With access, the first load creates the product key with no values and closes every handle
    // it opened.
    const auto key = store->Key(ProductKeyPath);
    ASSERT_TRUE(key);
    EXPECT_TRUE(key->values.empty());
    EXPECT_EQ(store->OpenKeyCount(), 0u);
}

TEST_P(ToolchainStore, FirstStartWithoutAccessCreatesNothingAndSaveFails)
{
    if (!store->CanDropAccess())
        GTEST_SKIP() << "no unprivileged user to run as here";
    // Without access, the load still reports no failure and clears the targets, while the save
    // fails at key creation; afterwards the registry must show no trace of either.
    store->WithoutAccess([] {
        Texts targets = Numbered("stale-");
        EXPECT_EQ(Load(targets), "");
        EXPECT_EQ(targets, Texts{});
        EXPECT_EQ(Save(Numbered("new-")), "Failed to create key Kestrelwork");
    });
    EXPECT_TRUE(store->IsUntouched());
}

TEST_P(ToolchainStore, SaveWritesEachTextWithOneNulAndLoadsItBack)
{
    // Index 2 is left empty and index 3 holds quotes and a space, so that empty and quoted texts
    // are also checked for a round trip.
    Texts texts = Numbered("C:\\gp2x\\");
    texts[2] = "";
    texts[3] = "-O2 -DNAME=\"a b\"";
    ASSERT_EQ(Save(texts), "");

    // The save also writes the key's default value (the empty name) with the product name.
    EXPECT_EQ(store->Value(ProductKeyPath, ""), StringValue("", "Kestrelwork"));
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(Stored(i), StringValue(ToolchainSettingTable[i].name, texts[i])) << i;
    // An empty text is still stored as a single NUL byte, not as zero-length data.
    EXPECT_EQ(Stored(2)->data, std::string(1, '\0'));

    Texts loaded = Numbered("stale-");
    EXPECT_EQ(Load(loaded), "");
    EXPECT_EQ(loaded, texts);
    EXPECT_EQ(store->OpenKeyCount(), 0u);
}

TEST_P(ToolchainStore, ANumberInPCIncludeStopsTheLoadThere)
{
    PutStrings(Numbered("registry-"));
    // PCInclude is index 4 in the table; a four-byte REG_DWORD there is not a string type.
    store->Put(ProductKeyPath, "PCInclude", REG_DWORD_TYPE, std::string("\x2a\0\0\0", 4));

    Texts targets = Numbered("before-");
    EXPECT_EQ(Load(targets), "Invalid data type for 'PCInclude'");
    const Texts registry = Numbered("registry-");
    const Texts before = Numbered("before-");
    for (std::size_t i = 0; i < targets.size(); ++i)
        EXPECT_EQ(targets[i], i < 4 ? registry[i] : before[i]) << i;
    EXPECT_EQ(store->OpenKeyCount(), 0u);
}

TEST_P(ToolchainStore, AFailingWriteKeepsTheLaterValuesAsTheyWere)
{
    if (!store->CanFailWrites())
        GTEST_SKIP() << "this registry cannot be made to fail one write";
    PutStrings(Numbered("former-"));
    Texts texts = Numbered("new-");
    texts[4] = OversizedText();  // PCInclude
    // Only the write of PCInclude is made to fail; the save reports it and writes nothing after
    // it.
    store->WithFailingWrite("PCInclude", [&texts] {
        EXPECT_EQ(Save(texts), "Failed to set data for 'PCInclude'");
    });

    EXPECT_EQ(store->Value(ProductKeyPath, ""), StringValue("", "Kestrelwork"));
    const Texts former = Numbered("former-");
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(Stored(i), StringValue(ToolchainSettingTable[i].name, i < 4 ? texts[i] : former[i])) << i;
}

INSTANTIATE_TEST_SUITE_P(Backends, ToolchainStore, testing::ValuesIn(AllBackendKinds()), CaseLabel());

// ----- how one stored value loads, by its type and bytes -----

struct StoredForm {
    const char* label;
    std::uint32_t type;
    std::string data;
    std::string loaded;   // what the first target holds afterwards
    std::string failure;  // the load's message
};

// Each form is stored as PCCompiler, the first setting, and target 0 is checked. String types load
// up to the first NUL or the end of the data, and zero-length data of any type loads as an empty
// text. Other non-empty types fail the load and leave "before" in place.
const StoredForm StoredForms[] = {
    {"ExpandSzLoadsUnexpanded", REG_EXPAND_SZ_TYPE, WithNul("%PATH%;C:\\gp2x"), "%PATH%;C:\\gp2x", ""},
    {"NulInsideCutsTheText", REG_SZ_TYPE, std::string("C:\\gp2x\0old\0", 12), "C:\\gp2x", ""},
    {"NoNulAtAll", REG_SZ_TYPE, "C:\\gp2x", "C:\\gp2x", ""},
    {"OnlyANul", REG_SZ_TYPE, WithNul(""), "", ""},
    {"ZeroLengthString", REG_SZ_TYPE, "", "", ""},
    {"ZeroLengthOfAnyType", REG_BINARY_TYPE, "", "", ""},
    {"RawBytes", REG_BINARY_TYPE, "\x01\x02", "before", "Invalid data type for 'PCCompiler'"},
    {"ListOfStrings", REG_MULTI_SZ_TYPE, std::string("a\0b\0\0", 5), "before", "Invalid data type for 'PCCompiler'"},
};

class ToolchainStoredForm : public testing::TestWithParam<std::tuple<BackendKind, StoredForm>> {};

TEST_P(ToolchainStoredForm, Loads)
{
    const auto& [kind, form] = GetParam();
    const auto store = kind.make();
    // The store is declared before the override, so it outlives it.
    const ScopedOverride<RegistryBackend> registry(store->Backend());
    store->Put(ProductKeyPath, "PCCompiler", form.type, form.data);

    Texts targets;
    targets[0] = "before";
    EXPECT_EQ(Load(targets), form.failure);
    EXPECT_EQ(targets[0], form.loaded);
}

INSTANTIATE_TEST_SUITE_P(Backends, ToolchainStoredForm,
                         testing::Combine(testing::ValuesIn(AllBackendKinds()), testing::ValuesIn(StoredForms)),
                         [](const auto& info) {
                             // Each case is named after its backend label and its form label,
                             // joined by an underscore.
                             return std::string(std::get<0>(info.param).label) + "_" + std::get<1>(info.param).label;
                         });

// ----- failures only the memory registry can stage -----

struct ChangeBeforeRead {
    const char* label;
    std::function<void(MemoryRegistry&)> change;
};

// Both changes hit PCLinker between the size query and the data read: one grows the value past the
// size already reported, the other removes it.
const ChangeBeforeRead ChangesBeforeRead[] = {
    {"Grown", [](MemoryRegistry& r) { r.PutValue(ProductKeyPath, "PCLinker", REG_SZ_TYPE, WithNul("longer text")); }},
    {"Removed", [](MemoryRegistry& r) { r.RemoveValue(ProductKeyPath, "PCLinker"); }},
};

class ToolchainValueChangedBeforeRead : public testing::TestWithParam<ChangeBeforeRead> {};

TEST_P(ToolchainValueChangedBeforeRead, FailsTheLoadThere)
{
    MemoryRegistry memory;
    const ScopedOverride<RegistryBackend> registry(memory);
    for (const auto& setting : ToolchainSettingTable)
        memory.PutValue(ProductKeyPath, setting.name, REG_SZ_TYPE, WithNul("short"));
    // The hook runs before every read that has a buffer; only the read of PCLinker triggers the
    // change.
    memory.BeforeDataRead([&memory](const std::string&, const std::string& name) {
        if (name == "PCLinker")
            GetParam().change(memory);
    });

    Texts targets = Numbered("before-");
    EXPECT_EQ(Load(targets), "Failed to get data for 'PCLinker'");
    const Texts before = Numbered("before-");
    // PCCompiler and PCCSwitches, at indexes 0 and 1, were read before PCLinker and hold the
    // stored text; PCLinker and everything after it keep their earlier texts.
    EXPECT_EQ(targets[0], "short");
    EXPECT_EQ(targets[1], "short");
    for (std::size_t i = 2; i < targets.size(); ++i)
        EXPECT_EQ(targets[i], before[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Memory, ToolchainValueChangedBeforeRead, testing::ValuesIn(ChangesBeforeRead),
                         CaseLabel());

TEST(ToolchainDefaultValue, AFailingWriteIsReportedWithAnEmptyName)
{
    MemoryRegistry memory;
    const ScopedOverride<RegistryBackend> registry(memory);
    // The empty name matches only the key's default value. The save stops at that failure, so the
    // product key exists but holds no values.
    memory.FailWritesOf("");
    EXPECT_EQ(Save(Numbered("new-")), "Failed to set data for ''");
    ASSERT_TRUE(memory.KeyExists(ProductKeyPath));
    EXPECT_TRUE(memory.Contents().FindKey(ProductKeyPath)->values.empty());
}

} // namespace
} // namespace kw::test

// The one table everything takes the twelve from, spelled out: the registry
// names, their order, and the page and row of each in Compiler Options.
TEST(ToolchainSettingTable, NamesTheTwelveInTheirOrderWithTheirPageAndRow)
{
    struct Expected {
        const char* name;
        const char* page;
        int row;
    };
    const Expected expected[] = {
        {"PCCompiler", "PC", 0},     {"PCCSwitches", "PC", 1},     {"PCLinker", "PC", 2},
        {"PCLSwitches", "PC", 3},    {"PCInclude", "PC", 4},       {"PCLib", "PC", 5},
        {"GP2XCompiler", "GP2X", 0}, {"GP2XCSwitches", "GP2X", 1}, {"GP2XLinker", "GP2X", 2},
        {"GP2XLSwitches", "GP2X", 3}, {"GP2XInclude", "GP2X", 4},  {"GP2XLib", "GP2X", 5},
    };
    // The counts must match before indexing, or expected[i] would read past the table.
    ASSERT_EQ(std::size(expected), kw::ToolchainSettingTable.size());
    kw::TToolchainSettings settings;
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const kw::ToolchainSetting& setting = kw::ToolchainSettingTable[i];
        EXPECT_STREQ(setting.name, expected[i].name);
        EXPECT_STREQ(setting.page == kw::ToolchainPage::PC ? "PC" : "GP2X", expected[i].page) << setting.name;
        EXPECT_EQ(static_cast<int>(setting.row), expected[i].row) << setting.name;
        // ToolchainSettingIndex must map each page and row back to the entry's position in the
        // table.
        EXPECT_EQ(kw::ToolchainSettingIndex(setting.page, setting.row), i);
        // Each names a field of its own.
        settings.*setting.field = setting.name;
    }
    // Reading these fields by name shows that each one got its own entry's name through the field
    // pointer, not another entry's.
    EXPECT_EQ(settings.PCCompiler, "PCCompiler");
    EXPECT_EQ(settings.PCLib, "PCLib");
    EXPECT_EQ(settings.GP2XCompiler, "GP2XCompiler");
    EXPECT_EQ(settings.GP2XCSwitches, "GP2XCSwitches");
    EXPECT_EQ(settings.GP2XInclude, "GP2XInclude");
    EXPECT_EQ(settings.GP2XLib, "GP2XLib");
}
