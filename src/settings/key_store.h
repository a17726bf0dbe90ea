// The settings keys as the dialog reads and writes them: one section of the
// configuration store, addressed by key. The program's store stands behind it;
// the dialog never sees the file.
#pragma once

#include <string>
#include <string_view>

namespace settings {

class KeyStore {
public:
    virtual ~KeyStore() = default;
    // The key's Value; def when the key or its Value is missing (or, for
    // numbers and booleans, holds text of another kind).
    virtual std::string GetString(std::string_view key, const std::string& def) const = 0;
    virtual int GetInteger(std::string_view key, int def) const = 0;
    virtual bool GetBoolean(std::string_view key, bool def) const = 0;
    // An empty text removes the Value, so the next read gives the default.
    virtual void SetString(std::string_view key, const std::string& value) = 0;
    virtual void SetInteger(std::string_view key, int value) = 0;
    virtual void SetBoolean(std::string_view key, bool value) = 0;
    // Another attribute of the key's element (the font's Name and Size).
    virtual std::string GetAttribute(std::string_view key, std::string_view attribute,
                                     const std::string& def) const = 0;
    virtual void SetAttribute(std::string_view key, std::string_view attribute,
                              const std::string& value) = 0;
    // Removes the key with all its attributes.
    virtual void Delete(std::string_view key) = 0;
};

}  // namespace settings
