// TRegistry: one current key, names relative to it (or to the root while none
// is current), failed opens that change nothing.

#include "platform/core/Registry.h"

#include "platform/core/Exceptions.h"
#include "tests/support/MemoryRegistry.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

const std::string Software = "HKEY_LOCAL_MACHINE\\SOFTWARE";

class RegistryAccessor : public testing::Test {
protected:
    RegistryAccessor() { registry.SetRootKey(HKEY_LOCAL_MACHINE_HANDLE); }

    // Reads the memory registry directly, so the raw stored bytes, terminating NUL included, are
    // compared; "<missing>" makes an absent value fail with a readable message.
    std::string StoredText(const std::string& keyPath, const std::string& name) const
    {
        const auto value = memory.Value(keyPath, name);
        return value ? value->data : "<missing>";
    }

    MemoryRegistry memory;
    TRegistry registry{memory};
};

TEST_F(RegistryAccessor, OpensRelativeToTheCurrentKeyAndHoldsOnlyThatOne)
{
    ASSERT_TRUE(registry.OpenKey("SOFTWARE"));
    // This path is opened relative to SOFTWARE and then replaces it as the current key, so only
    // one handle stays open.
    ASSERT_TRUE(registry.OpenKey("Kestrelwork\\Sub"));
    EXPECT_EQ(memory.OpenKeyCount(), 1u);
    registry.WriteString("Name", "text");
    EXPECT_EQ(StoredText(Software + "\\Kestrelwork\\Sub", "Name"), std::string("text\0", 5));
    // The stored string carries its NUL, and "NAME" finds "Name", so value names match regardless
    // of case.
    EXPECT_EQ(registry.ReadString("NAME"), "text");
}

TEST_F(RegistryAccessor, CreateKeyLeavesTheCurrentKeyAndClosesItsHandle)
{
    ASSERT_TRUE(registry.OpenKey("SOFTWARE"));
    // Creates the key without making it current, so the empty-named write below lands in SOFTWARE
    // itself.
    registry.CreateKey("Kestrelwork");
    EXPECT_TRUE(memory.KeyExists(Software + "\\Kestrelwork"));
    EXPECT_EQ(memory.OpenKeyCount(), 1u);
    registry.WriteString("", "here");
    EXPECT_EQ(StoredText(Software, ""), std::string("here\0", 5));
}

TEST_F(RegistryAccessor, AFailedOpenChangesNothing)
{
    ASSERT_TRUE(registry.OpenKey("SOFTWARE"));
    memory.RefuseAccess(Software + "\\Locked");
    // The refused open creates no key and leaves SOFTWARE current; only CreateKey reports the
    // refusal, by throwing.
    EXPECT_FALSE(registry.OpenKey("Locked"));
    EXPECT_FALSE(memory.KeyExists(Software + "\\Locked"));
    EXPECT_EQ(memory.OpenKeyCount(), 1u);
    registry.WriteString("Still", "software");
    EXPECT_EQ(StoredText(Software, "Still"), std::string("software\0", 9));
    EXPECT_THROW(registry.CreateKey("Locked"), Exception);
}

TEST_F(RegistryAccessor, WithNoCurrentKeyReadsFindNothingAndWritesFail)
{
    // No key is current, so the read gives an empty string; the write throws with this exact
    // message.
    EXPECT_EQ(registry.ReadString("Name"), "");
    try {
        registry.WriteString("Name", "text");
        FAIL() << "the write succeeded";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Failed to set data for 'Name'");
    }
}

TEST_F(RegistryAccessor, ReleasingTheAccessorClosesTheCurrentKey)
{
    {
        // The destructor must close the current key's handle, bringing the count back to zero.
        TRegistry scoped(memory);
        scoped.SetRootKey(HKEY_LOCAL_MACHINE_HANDLE);
        ASSERT_TRUE(scoped.OpenKey("SOFTWARE"));
        EXPECT_EQ(memory.OpenKeyCount(), 1u);
    }
    EXPECT_EQ(memory.OpenKeyCount(), 0u);
}

} // namespace
} // namespace kw
