// The private program folder: a hard-linked program and linked content.
#include "tests/support/program_folder.h"

#include <unistd.h>

#include "tests/support/file_bytes.h"
#include "tests/support/program_runner.h"

namespace fs = std::filesystem;

namespace qvtest {

namespace {

// Turns a linked folder into a real one whose entries link to what the folder held.
void unfoldLink(const fs::path& at)
{
    if (!fs::is_symlink(at))
        return;
    const fs::path target = fs::canonical(at);
    fs::remove(at);
    fs::create_directory(at);
    for (const fs::directory_entry& entry : fs::directory_iterator(target))
        fs::create_symlink(entry.path(), at / entry.path().filename());
}

}

ProgramFolder::ProgramFolder()
{
    const fs::path original = programPath();
    const fs::path home = original.parent_path();
    const std::string unique = std::to_string(getpid()) + "-" + std::to_string(reinterpret_cast<uintptr_t>(this));
    folder = home / ("test-program-" + unique);
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    fs::create_hard_link(original, folder / "quorvane", ec);
    if (ec) {
        why = "cannot link the program: " + ec.message();
        return;
    }
    // The content folders lie beside the program as links (of the build) or folders.
    for (const fs::directory_entry& entry : fs::directory_iterator(home)) {
        const std::string name = entry.path().filename().string();
        if (fs::is_symlink(entry.path()))
            fs::create_symlink(fs::canonical(entry.path()), folder / name, ec);
    }
}

ProgramFolder::~ProgramFolder()
{
    std::error_code ec;
    fs::remove_all(folder, ec); // removes the links, never what they point at
}

void ProgramFolder::replaceFile(const fs::path& relative, const std::string& bytes)
{
    fs::path at = folder;
    for (const fs::path& part : relative.parent_path()) {
        at /= part;
        unfoldLink(at);
    }
    const fs::path file = folder / relative;
    std::error_code ec;
    fs::remove(file, ec);
    writeFileBytes(file, bytes);
}

}
