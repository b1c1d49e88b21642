// A private copy of the program's folder for end-to-end tests that need other content than the game's own files
// that no mod can replace: the program is hard-linked (it finds its content beside its own path) and every
// content folder is linked, but for the files a test writes itself.
#pragma once
#include <filesystem>
#include <string>

namespace qvtest {

class ProgramFolder {
public:
    // Empty (see `problem`) when the folder could not be made. Made next to the program, so the hard link works.
    ProgramFolder();
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    // Writes `bytes` at the relative path; the linked folders along it become real folders of links first, so the
    // game's own files are never touched.
    void replaceFile(const std::filesystem::path& relative, const std::string& bytes);

    std::string program() const { return (folder / "quorvane").string(); }
    const std::string& problem() const { return why; }

private:
    std::filesystem::path folder;
    std::string why;
};

}
