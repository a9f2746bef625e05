#include "settings/EditorPreferences.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Registry.h"

namespace kw {

namespace {

constexpr const char* PreferencesKey = "Software\\Kestrelwork";
constexpr const char* ShowCompilerMessagesValue = "ShowCompilerMessages";

} // namespace

// A value of another type, or a key that cannot be opened, reads as the
// default: a preference is not worth a message box at every start.
bool LoadShowCompilerMessages()
{
    try {
        TRegistry registry;
        registry.SetRootKey(HKEY_CURRENT_USER_HANDLE);
        if (!registry.OpenKey(PreferencesKey))
            return false;
        return registry.ReadInteger(ShowCompilerMessagesValue).value_or(0) != 0;
    } catch (const Exception&) {
        return false;
    }
}

void SaveShowCompilerMessages(bool show)
{
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER_HANDLE);
    if (!registry.OpenKey(PreferencesKey))
        throw Exception(Format("Failed to create key %s", PreferencesKey));
    registry.WriteInteger(ShowCompilerMessagesValue, show ? 1 : 0);
}

} // namespace kw
