// A temporary home folder for a test: HOME and the XDG folders point into it while it lives.
#pragma once
#include <filesystem>
#include <string>

namespace qvtest {

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& path() const { return root; }

private:
    std::filesystem::path root;
    std::string oldHome, oldDocs, oldData;
};

// A fresh empty folder below the system's temporary folder; the caller removes it.
std::filesystem::path makeTempDir(const std::string& prefix);

// The repository's source folder (for content fixtures), from QV_SOURCE_DIR.
std::filesystem::path sourceDir();

}
