// Where the program's files live: the program folder, the configuration file
// name from the command line and the data folder (the program folder for a
// portable installation, else a folder under the home folder).
#pragma once

#include <string>
#include <vector>

namespace app {

// What the decision depends on, gathered once at start; tests pin it.
struct StartEnvironment {
    std::string Home;                       // $HOME, as bytes of the system
    std::string ExePath;                    // the running executable, as bytes of the system
    std::string FileNameCharset = "UTF-8";  // how the system encodes file names

    // $HOME (the password database's home when unset), /proc/self/exe and
    // GLib's file-name character set.
    static StartEnvironment FromProcess();
};

// File names between the system's encoding and UTF-8. A name that does not
// convert is kept byte for byte, so the way back gives the same bytes.
std::string FileNameToUtf8(const std::string& name, const std::string& charset);
std::string Utf8ToFileName(const std::string& utf8, const std::string& charset);

// The folder of the executable in UTF-8, with a trailing "/".
std::string ProgramFolder(const std::string& exePath, const std::string& charset);
// Where the files shipped with the program are (country data, the default
// macro set, ...): the program folder when they lie beside the executable (a
// build folder or a portable installation), else the "share/tarvo" folder of
// an installation beside the executable's "bin"; in UTF-8 with a trailing "/".
std::string ShippedFilesFolder(const std::string& programFolder, const std::string& charset);
// The command-line words after the program name: the first that does not
// begin with "--" names the configuration (NAME.conf); else "tarvo.conf".
std::string ConfigFileName(const std::vector<std::string>& args);
// programFolder when a file named configFileName exists there, else
// home + "/tarvo"; in UTF-8 with a trailing "/".
std::string DataFolder(const std::string& programFolder, const std::string& configFileName,
                       const std::string& home, const std::string& charset);
// dataFolder + configFileName with its extension replaced by ".shortcuts".
std::string ShortcutsFileName(const std::string& dataFolder, const std::string& configFileName);

// All the names above, decided together.
struct AppPaths {
    std::string ProgramFolder;
    std::string ShippedFiles;
    std::string ConfigFileName;
    std::string DataFolder;
    std::string ConfigFile;  // DataFolder + ConfigFileName
    std::string ShortcutsFileName;
    std::string DefaultLogFile;
    std::string DefaultMacroFile;
    std::string FileNameCharset;
    bool Portable() const { return DataFolder == ProgramFolder; }
    bool operator==(const AppPaths&) const = default;
};

AppPaths DecidePaths(const StartEnvironment& env, const std::vector<std::string>& args);

struct FolderResult {
    bool ok = false;
    bool created = false;
    std::string error;  // what failed, when !ok
    explicit operator bool() const { return ok; }
};

// Creates the data folder when it is not the program folder and does not
// exist yet. On failure the caller shows "Unable to create data folder in %s".
FolderResult CreateDataFolder(const AppPaths& paths);

}  // namespace app
