// The registry backend on Windows: each operation is the Win32 call of the
// same shape, passed through, with one addition. A program that is not
// elevated (every standard user, and an administrator under User Account
// Control) may not open HKEY_LOCAL_MACHINE\SOFTWARE with full access.
// Windows virtualizes such writes only for 32-bit programs without a
// manifest; we are neither, so this backend does the same for itself: a key
// under HKEY_LOCAL_MACHINE\SOFTWARE that is refused with "access denied"
// lives in the user's virtual store, below HKEY_CURRENT_USER at
// Software\Classes\VirtualStore\MACHINE\SOFTWARE, Windows' own place for
// it. Values are written there; a value the store does not hold is read from
// the machine's key, opened read-only, so settings an administrator saved for
// the machine still reach every user until the user saves their own.

#include "platform/core/RegistryBackend.h"
#include "platform/core/text/AsciiCase.h"
#include "platform/windows/Win32RegistryCalls.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kw {

namespace {

constexpr const char* VirtualStoreOfMachine = "Software\\Classes\\VirtualStore\\MACHINE\\";

class SystemCalls final : public Win32RegistryCalls {
public:
    LONG CreateKey(HKEY parent, const char* subKey, REGSAM access, HKEY* result) override
    {
        return ::RegCreateKeyExA(parent, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, result,
                                 nullptr);
    }
    LONG OpenKey(HKEY parent, const char* subKey, REGSAM access, HKEY* result) override
    {
        return ::RegOpenKeyExA(parent, subKey, 0, access, result);
    }
};

// The predefined root handles are sign-extended on 64-bit Windows
// (HKEY_LOCAL_MACHINE is 0xFFFFFFFF80000002 there), so our 32-bit constants
// are mapped, not cast.
HKEY ToHkey(RegHandle key)
{
    if (key == HKEY_LOCAL_MACHINE_HANDLE)
        return HKEY_LOCAL_MACHINE;
    if (key == HKEY_CURRENT_USER_HANDLE)
        return HKEY_CURRENT_USER;
    return reinterpret_cast<HKEY>(key);
}

// Whether a key's path below HKEY_LOCAL_MACHINE is SOFTWARE or lies below it.
bool UnderMachineSoftware(const std::string& path)
{
    return EqualsIgnoringAsciiCase(path, "SOFTWARE") || StartsWithIgnoringAsciiCase(path, "SOFTWARE\\");
}

class HkeyOwner {
public:
    explicit HkeyOwner(HKEY key = nullptr) : key_(key) {}
    ~HkeyOwner()
    {
        if (key_)
            ::RegCloseKey(key_);
    }
    HkeyOwner(const HkeyOwner&) = delete;
    HkeyOwner& operator=(const HkeyOwner&) = delete;
    HKEY Get() const { return key_; }
    void Reset(HKEY key)
    {
        if (key_)
            ::RegCloseKey(key_);
        key_ = key;
    }

private:
    HKEY key_;
};

// A key of the virtual store and, where it exists, the machine's key of the
// same path, opened read-only.
struct VirtualKey {
    std::string path;  // below HKEY_LOCAL_MACHINE
    HkeyOwner store;
    HkeyOwner machine;
};

class WindowsRegistry final : public RegistryBackend {
public:
    RegStatus CreateKey(RegHandle parent, const std::string& subKey, RegHandle& result) override
    {
        Win32RegistryCalls& calls = CurrentWin32RegistryCalls();
        if (const auto found = virtualKeys_.find(parent); found != virtualKeys_.end())
            return CreateVirtualKey(*found->second, subKey, result);

        HKEY created = nullptr;
        const LONG status = calls.CreateKey(ToHkey(parent), subKey.c_str(), KEY_ALL_ACCESS, &created);
        const std::optional<std::string> path = MachinePath(parent, subKey);
        if (status == ERROR_SUCCESS) {
            result = reinterpret_cast<RegHandle>(created);
            if (path)
                machinePaths_[result] = *path;
            return status;
        }
        if (status != ERROR_ACCESS_DENIED || !path || !UnderMachineSoftware(*path))
            return status;
        auto refused = std::make_unique<VirtualKey>();
        refused->path = *path;
        HKEY machine = nullptr;
        if (calls.OpenKey(ToHkey(parent), subKey.c_str(), KEY_READ, &machine) == ERROR_SUCCESS)
            refused->machine.Reset(machine);
        // A store that cannot be written either leaves the refusal as it was.
        return OpenStore(std::move(refused), result) ? ERROR_SUCCESS : status;
    }

    void CloseKey(RegHandle key) override
    {
        if (virtualKeys_.erase(key) != 0)
            return;
        machinePaths_.erase(key);
        ::RegCloseKey(ToHkey(key));
    }

    RegStatus QueryValue(RegHandle key, const std::string& name, std::uint32_t* type, unsigned char* data,
                         std::uint32_t* size) override
    {
        const auto found = virtualKeys_.find(key);
        if (found == virtualKeys_.end())
            return Query(ToHkey(key), name, type, data, size);
        const VirtualKey& virtualKey = *found->second;
        const LONG status = Query(virtualKey.store.Get(), name, type, data, size);
        if (status != ERROR_FILE_NOT_FOUND || !virtualKey.machine.Get())
            return status;
        return Query(virtualKey.machine.Get(), name, type, data, size);
    }

    RegStatus SetValue(RegHandle key, const std::string& name, std::uint32_t type, const unsigned char* data,
                       std::uint32_t size) override
    {
        const auto found = virtualKeys_.find(key);
        const HKEY target = found == virtualKeys_.end() ? ToHkey(key) : found->second->store.Get();
        return ::RegSetValueExA(target, name.c_str(), 0, type, data, size);
    }

private:
    // The path below HKEY_LOCAL_MACHINE of the key `subKey` opens from
    // `parent`, if `parent` is that root or a key opened below it.
    std::optional<std::string> MachinePath(RegHandle parent, const std::string& subKey) const
    {
        if (parent == HKEY_LOCAL_MACHINE_HANDLE)
            return subKey;
        const auto found = machinePaths_.find(parent);
        if (found == machinePaths_.end())
            return std::nullopt;
        return subKey.empty() ? found->second : found->second + "\\" + subKey;
    }

    RegStatus CreateVirtualKey(const VirtualKey& parent, const std::string& subKey, RegHandle& result)
    {
        auto child = std::make_unique<VirtualKey>();
        child->path = subKey.empty() ? parent.path : parent.path + "\\" + subKey;
        HKEY machine = nullptr;
        if (parent.machine.Get() &&
            CurrentWin32RegistryCalls().OpenKey(parent.machine.Get(), subKey.c_str(), KEY_READ, &machine) ==
                ERROR_SUCCESS)
            child->machine.Reset(machine);
        return OpenStore(std::move(child), result) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    }

    bool OpenStore(std::unique_ptr<VirtualKey> key, RegHandle& result)
    {
        HKEY store = nullptr;
        const std::string storePath = VirtualStoreOfMachine + key->path;
        if (CurrentWin32RegistryCalls().CreateKey(HKEY_CURRENT_USER, storePath.c_str(), KEY_ALL_ACCESS, &store) !=
            ERROR_SUCCESS)
            return false;
        key->store.Reset(store);
        // The object's address is the handle: it stays put while the key
        // is open and differs from every handle the system gives out.
        result = reinterpret_cast<RegHandle>(key.get());
        virtualKeys_[result] = std::move(key);
        return true;
    }

    static LONG Query(HKEY key, const std::string& name, std::uint32_t* type, unsigned char* data,
                      std::uint32_t* size)
    {
        // DWORD is unsigned long, not std::uint32_t: go through locals.
        DWORD valueType = 0;
        DWORD valueSize = size ? *size : 0;
        const LONG status =
            ::RegQueryValueExA(key, name.c_str(), nullptr, type ? &valueType : nullptr, data, size ? &valueSize : nullptr);
        if (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
            if (type)
                *type = valueType;
            if (size)
                *size = valueSize;
        }
        return status;
    }

    std::map<RegHandle, std::unique_ptr<VirtualKey>> virtualKeys_;
    std::map<RegHandle, std::string> machinePaths_;
};

} // namespace

Win32RegistryCalls& SystemWin32RegistryCalls()
{
    static SystemCalls calls;
    return calls;
}

RegistryBackend& SystemRegistry()
{
    static WindowsRegistry registry;
    return registry;
}

} // namespace kw
