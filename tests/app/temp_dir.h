// A fresh folder under /tmp for one test, removed with its contents after.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/atomic_file.h"

namespace app_test {

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tarvo-app-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder with a trailing "/".
    std::string Folder() const { return path_ + "/"; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    // A fixture that cannot be written ends the test.
    void Write(const std::string& name, const std::string& text) const {
        const platform::WriteResult w = platform::WriteFileAtomically(File(name), text);
        if (!w.ok) throw std::runtime_error(w.error);
    }
    std::string Read(const std::string& name) const {
        std::string s;
        platform::ReadFile(File(name), s);
        return s;
    }

private:
    std::string path_;
};

}  // namespace app_test
