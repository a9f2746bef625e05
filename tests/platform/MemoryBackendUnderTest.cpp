/*
 * Puts the in-memory registry behind the common test interface: the backend, writes, inspection,
 * refused access and failing writes all go to the one registry_. Key reads registry_.Contents()
 * directly instead of going through the backend. Also holds the header's shared definitions: Value
 * built on each backend's Key, OversizedText, and the list of backends per platform.
 */
#include "tests/platform/BackendUnderTest.h"

#include "tests/support/MemoryRegistry.h"

namespace kw::test {

namespace {

class MemoryBackendUnderTest : public BackendUnderTest {
public:
    RegistryBackend& Backend() override { return registry_; }
    std::size_t OpenKeyCount() const override { return registry_.OpenKeyCount(); }

    void Put(const std::string& keyPath, const std::string& name, std::uint32_t type,
             const std::string& data) override
    {
        registry_.PutValue(keyPath, name, type, data);
    }

    std::optional<HiveKey> Key(const std::string& keyPath) const override
    {
        const HiveKey* key = registry_.Contents().FindKey(keyPath);
        return key ? std::optional<HiveKey>(*key) : std::nullopt;
    }

    // Untouched means the contents hold no key at all, not even an empty one.
    bool IsUntouched() const override { return registry_.Contents().keys.empty(); }

    bool CanDropAccess() const override { return true; }

    // The refusals are not lifted after the scenario, so the rest of the case also runs without
    // access.
    void WithoutAccess(const std::function<void()>& scenario) override
    {
        registry_.RefuseAccess(SoftwareKeyPath);
        registry_.RefuseNewSubkeys("HKEY_LOCAL_MACHINE");
        scenario();
    }

    bool CanFailWrites() const override { return true; }
    // Only writes of the named value fail, so here the value need not be OversizedText().
    void WithFailingWrite(const std::string& valueName, const std::function<void()>& scenario) override
    {
        registry_.FailWritesOf(valueName);
        scenario();
    }

private:
    MemoryRegistry registry_;
};

} // namespace

// Going through the virtual Key, this serves every backend alike; a missing key and a missing
// value both give nullopt.
std::optional<HiveValue> BackendUnderTest::Value(const std::string& keyPath, const std::string& name) const
{
    const auto key = Key(keyPath);
    const HiveValue* value = key ? key->FindValue(name) : nullptr;
    return value ? std::optional<HiveValue>(*value) : std::nullopt;
}

const std::string& OversizedText()
{
    // 128 KiB, twice the hive backend's 64 KiB file size limit, so its write is the one that
    // fails.
    static const std::string text(128 * 1024, 'x');
    return text;
}

std::unique_ptr<BackendUnderTest> MakeMemoryBackend()
{
    return std::make_unique<MemoryBackendUnderTest>();
}

std::vector<BackendKind> AllBackendKinds()
{
#ifdef _WIN32
    return {{"Memory", &MakeMemoryBackend}, {"Windows", &MakeWindowsBackend}};
#else
    return {{"Memory", &MakeMemoryBackend}, {"Hive", &MakeHiveBackend}};
#endif
}

} // namespace kw::test
