// The settings table: one row for each key of the section "Settings" that
// config::Settings holds. The start-up read, the defaults, the settings
// dialog's load and store, the changed-key list and the saves of values the
// program changes as it runs all come from it, so a new setting is one row
// here plus its field in config::Settings (and its initializer, the default).
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "config/settings.h"

namespace config {

class ConfigStore;

// The field of config::Settings that holds the key's value; its type is the
// key's type (text, integer, True/False).
using SettingField = std::variant<std::string Settings::*, int Settings::*, bool Settings::*>;

// How the dialog's control shows the value.
enum class Shown {
    Text,       // an Edit's or ComboBox's text (integers as decimal text)
    Checked,    // a CheckBox
    ItemIndex,  // a ComboBox's or RadioGroup's item number
    ByDialog,   // the dialog's own code shows and reads it (a mapping or a rule)
};

// Where the settings dialog shows a key. A control the dialog does not have
// by that name is made on the next free row of the group: an Edit with
// Caption as its label for text and integers, a CheckBox captioned Caption
// for True/False. A page the dialog does not have is added after the others,
// with one group.
struct DialogPlace {
    std::string_view Page;     // the tab's caption; empty: not in the dialog
    std::string_view Group;    // the group box's name on that page; empty: its first
    std::string_view Control;  // the control's name
    std::string_view Caption;  // the label or caption of a control the dialog makes
    Shown How = Shown::Text;
    int Width = 0;  // a made Edit's width in pixels; 0: as wide as a path
};

enum SettingFlags : unsigned {
    kContestOnly = 1u << 0,            // read, and stored by the dialog, only in contest mode
    kRemovedOutsideContest = 1u << 1,  // the dialog removes it when contest mode goes off
    kStoredWhenChanged = 1u << 2,      // the dialog writes it only when its value changed
    // The dialog opens with the stored value rather than the one in memory.
    kOpensFromStore = 1u << 3,
    kSecret = 1u << 4,  // a password: printed as whether it is set, never as text
};

struct SettingRow {
    std::string_view Key;
    SettingField Field;
    DialogPlace Dialog{};
    unsigned Flags = 0;
    // A default that depends on the start (the data folder, the code page,
    // the clock) or on a row above it; nullptr: the field's initializer.
    void (*StartDefault)(Settings& s, const StartContext& ctx) = nullptr;
};

// The rows in the order the start-up read takes them.
std::span<const SettingRow> SettingsTable();
// The row of a key; nullptr for a key the table does not hold.
const SettingRow* FindSetting(std::string_view key);

// Every field as an empty store would give it at this start.
Settings DefaultSettings(const StartContext& ctx);

// One row's value in the store, into s; the value already in s is the
// default when the store holds none (or one that does not read as the type).
void ReadSetting(const ConfigStore& store, const SettingRow& row, Settings& s);
// One row's value from s into the store (an empty text removes the key).
void WriteSetting(ConfigStore& store, const SettingRow& row, const Settings& s);
// Writes the key's value from s; for values the program changes as it runs.
void StoreSetting(ConfigStore& store, const Settings& s, std::string_view key);

bool SameValue(const SettingRow& row, const Settings& a, const Settings& b);
// The value as decimal text, "True"/"False" or the text itself.
std::string ValueText(const SettingRow& row, const Settings& s);

// The keys whose values differ, in table order.
class ChangedKeys {
public:
    ChangedKeys() = default;
    ChangedKeys(const Settings& before, const Settings& after);
    bool Has(std::string_view key) const;
    bool HasAny(std::initializer_list<std::string_view> keys) const;
    bool Empty() const { return keys_.empty(); }
    const std::vector<std::string_view>& Keys() const { return keys_; }

private:
    std::vector<std::string_view> keys_;
};

// Writes the rows whose values differ between saved and now; saved then
// equals now in those rows. For the values saved as the program runs.
void StoreChangedSettings(ConfigStore& store, Settings& saved, const Settings& now);

}  // namespace config
