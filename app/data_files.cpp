// The data-file table: the libraries' rows, what the mod switch found for each, and the phase loop.
#include "app/data_files.h"

#include <algorithm>
#include <vector>

#include "app/data_discovery.h" // resolveDataPath
#include "foundation/data_folders.h"
#include "foundation/paths.h"

namespace {

struct Row {
    DataFileRow spec;
    std::string ending;              // the folder row's file ending, lower case
    std::vector<std::string> found;  // filled by the mod switch, emptied when the phase loads
};

// Main thread at start-up and at session start; the loader thread reads and empties `found` of its phases while the
// session waits for it (the thread's start orders the hand-over). Meanwhile the session's thread loads the graphics
// phase: each thread touches only its own phases' rows, and nobody adds or removes a row until the loader is done.
std::vector<Row> rows;

bool endsWith(const std::string& name, const std::string& suffix)
{
    return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Keys of the file map are lower case already; below the folder a key is a path, and its last part is the name.
bool matches(const std::string& key, const std::string& ending)
{
    const std::string name = key.substr(key.find_last_of('/') + 1);
    return ending.starts_with('.') ? endsWith(name, ending) : name == ending;
}

// A row's callback may be registered more than once (a discovery run again before the mod folders were cleared):
// a file found again is taken once, so no data file loads twice and no script module is built twice (a second
// build frees the functions the module tables hold).
void takeFiles(Row& row, const FolderFiles& files)
{
    for (const auto& [name, path] : files)
        if (matches(name, row.ending) && std::find(row.found.begin(), row.found.end(), path) == row.found.end())
            row.found.push_back(path);
}

void loadRow(Row& row)
{
    const DataFileRow& spec = row.spec;
    if (spec.folder) {
        for (const std::string& path : row.found)
            spec.load(path);
        row.found.clear();
    } else {
        spec.load(spec.file ? resolveDataPath(spec.file) : std::string());
    }
}

} // namespace

void registerDataFile(const DataFileRow& row)
{
    Row made{row, row.folder && row.file ? lowerAscii(row.file) : std::string(), {}};
    for (Row& existing : rows)
        if (std::string(existing.spec.name) == row.name) {
            existing = std::move(made);
            return;
        }
    rows.push_back(std::move(made));
}

void forgetDataFiles() { rows.clear(); }

void registerDataFileFolders()
{
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].found.clear();
        if (rows[i].spec.folder)
            addFolderCallback(
                [i](const FolderFiles& files) {
                    if (i < rows.size()) // rows forgotten since (a test) take nothing
                        takeFiles(rows[i], files);
                },
                rows[i].spec.folder, rows[i].spec.subfolders);
    }
}

void loadDataPhases(DataPhase first, DataPhase last)
{
    for (auto phase = unsigned(first); phase <= unsigned(last); ++phase)
        for (Row& row : rows)
            if (unsigned(row.spec.phase) == phase)
                loadRow(row);
}

void unloadDataFiles()
{
    for (auto phase = int(DataPhase::session); phase >= 0; --phase)
        for (auto row = rows.rbegin(); row != rows.rend(); ++row)
            if (int(row->spec.phase) == phase && row->spec.unload)
                row->spec.unload();
}
