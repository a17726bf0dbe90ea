// The configuration store: one XML document with root CONFIG, held in memory
// for the whole run and written back once, only when something changed.
// A setting is addressed as section/key/attribute; ordinary settings use the
// attribute "Value".
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include <pugixml.hpp>

#include "platform/result.h"

namespace config {

using StoreResult = platform::Result;

// The name under which an element or attribute is stored: a valid name as it
// is, anything else "_" followed by the name with every byte other than an
// ASCII letter, digit, "-" or "." written as "_" and two upper-case hex digits.
std::string EscapeName(std::string_view name);

// Decimal integers as the store reads them: surrounding spaces allowed, an
// optional sign, digits only, within the range of int. False leaves out alone.
bool ParseInteger(std::string_view text, int& out);

class ConfigStore {
public:
    ConfigStore();
    // Writes pending changes if Flush was not called after the last change
    // (failures are silent here; call Flush to learn of them).
    ~ConfigStore();
    ConfigStore(const ConfigStore&) = delete;
    ConfigStore& operator=(const ConfigStore&) = delete;

    // Loads the file if it exists, else starts an empty CONFIG document.
    // Fails on an unreadable file, an empty file, text that is not XML or a
    // root element other than CONFIG; the store then never writes that file.
    // Unsaved changes of a previous document are dropped. mode is the file's
    // permission bits, forced on every write (0600: the file holds passwords).
    StoreResult ConfigOpen(const std::string& path, mode_t mode = 0600);

    bool IsOpen() const { return open_; }
    const std::string& Path() const { return path_; }
    // Whether the document changed since it was opened or last written.
    bool Modified() const { return modified_; }

    std::string ConfigGetString(std::string_view section, std::string_view key,
                                const std::string& def) const;
    int ConfigGetInteger(std::string_view section, std::string_view key, int def) const;
    bool ConfigGetBoolean(std::string_view section, std::string_view key, bool def) const;
    // An empty value removes the attribute.
    void ConfigSetString(std::string_view section, std::string_view key, const std::string& value);
    void ConfigSetInteger(std::string_view section, std::string_view key, int value);
    void ConfigSetBoolean(std::string_view section, std::string_view key, bool value);

    std::string ConfigGetAttribute(std::string_view section, std::string_view key,
                                   std::string_view attribute, const std::string& def) const;
    int ConfigGetAttributeInteger(std::string_view section, std::string_view key,
                                  std::string_view attribute, int def) const;
    // An empty value removes the attribute.
    void ConfigSetAttribute(std::string_view section, std::string_view key,
                            std::string_view attribute, const std::string& value);
    void ConfigSetAttributeInteger(std::string_view section, std::string_view key,
                                   std::string_view attribute, int value);
    // Removes the element section/key with all its attributes and children.
    void ConfigDeletePath(std::string_view section, std::string_view key);

    // Paths of any depth, "a/b/attr": elements, then the attribute, each part
    // escaped on its own. For files laid out differently from the settings
    // (the macro sets keep "Macro01/Caption" directly under the root).
    std::string GetValue(std::string_view path, const std::string& def) const;
    void SetValue(std::string_view path, const std::string& value);
    // Removes the element at an element path ("a/b").
    void DeletePath(std::string_view path);

    // Writes the document if it changed, through a temporary file renamed over
    // the old one. A store that failed to open writes nothing and reports so.
    StoreResult Flush();
    // Writes the document whether or not it changed.
    StoreResult Save();

    // The document as it would be written.
    std::string Text() const;

private:
    pugi::xml_node Find(const std::vector<std::string>& elements) const;
    pugi::xml_node FindOrCreate(const std::vector<std::string>& elements);
    std::string Get(const std::vector<std::string>& elements, std::string_view attribute,
                    const std::string& def) const;
    void Set(const std::vector<std::string>& elements, std::string_view attribute,
             const std::string& value);
    void Delete(const std::vector<std::string>& elements);
    void Reset();

    pugi::xml_document doc_;
    std::string path_;
    mode_t mode_ = 0600;
    bool open_ = false;
    bool modified_ = false;
};

}  // namespace config
