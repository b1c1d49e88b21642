// Temporary home folders for tests, so that no test touches the real user's files.
#include "tests/support/temp_home.h"

#include <cstdlib>
#include <random>
#include <system_error>

namespace qvtest {

namespace {
std::string getEnv(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

// getEnv gives an empty string both for an unset variable and for one set to nothing, so both end
// up unset here.
void restoreEnv(const char* name, const std::string& value)
{
    if (value.empty())
        unsetenv(name);
    else
        setenv(name, value.c_str(), 1);
}
}

std::filesystem::path makeTempDir(const std::string& prefix)
{
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto p = std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(rd()));
        std::error_code ec;
        // create_directory returns false when the folder already exists, so a name clash leads to
        // another random number instead of a folder shared with someone else.
        if (std::filesystem::create_directory(p, ec))
            return p;
    }
    throw std::runtime_error("cannot create a temporary folder");
}

std::filesystem::path sourceDir()
{
    const std::string s = getEnv("QV_SOURCE_DIR");
    // A non-empty environment variable wins over the path compiled in through the macro of the
    // same name.
    return s.empty() ? std::filesystem::path(QV_SOURCE_DIR) : std::filesystem::path(s);
}

// The old values are saved in the initialiser list, before the body overwrites the variables. If
// makeTempDir throws, the environment is still untouched.
TempHome::TempHome()
    : root(makeTempDir("qvhome")), oldHome(getEnv("HOME")), oldDocs(getEnv("XDG_DOCUMENTS_DIR")),
      oldData(getEnv("XDG_DATA_HOME"))
{
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (root / "Documents").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / ".local/share").c_str(), 1);
}

TempHome::~TempHome()
{
    restoreEnv("HOME", oldHome);
    restoreEnv("XDG_DOCUMENTS_DIR", oldDocs);
    restoreEnv("XDG_DATA_HOME", oldData);
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(root, ec);
}

}
