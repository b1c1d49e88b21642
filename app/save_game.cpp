// The save-game driver: the sections of a save in their fixed order, with rotation, the pause of processing and
// the report of a failure.
#include "app/save_game.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <optional>

#include <irrlicht/irrlicht.h>

#include "app/ISessionEmpires.h"
#include "app/ISessionUniverse.h"
#include "app/IShellNetwork.h"
#include "app/app_state.h"
#include "app/game_settings.h"
#include "app/process_state.h"
#include "app/save_sections.h"
#include "app/session_state.h"
#include "app/test_game_hooks.h"
#include "foundation/common_strings.h"
#include "foundation/date_text.h"
#include "foundation/formula.h"
#include "foundation/foundation_state.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/safe_files.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "foundation/text_convert.h"
#include "foundation/user_folders.h"

namespace fs = std::filesystem;

namespace {

// Writes the running game to a .qvs file and keeps numbered older copies. writeSaveGame pauses
// processing and calls writeSaveFile, which streams the sections into a SaveFileWriter, gives the
// present save a second name, commits, and only then lets rotateSaveFiles shift the copies. A
// SaveFileError on the way ends in the log and a message box. Other threads only store a request
// under a mutex, which runRequestedSave later carries out. The order of sections is part of the
// file format, so a reader must follow the same one.
constexpr SaveSectionKind markedSections[] = {SaveSectionKind::effectNames, SaveSectionKind::empires,
                                              SaveSectionKind::objectTree};
// These follow one another without end markers, unlike the list above, so moving a kind between
// the lists changes the format.
constexpr SaveSectionKind trailingSections[] = {SaveSectionKind::nextUID, SaveSectionKind::camera,
                                                SaveSectionKind::gasSprites, SaveSectionKind::modules};

std::string copyName(const std::string& path, int number) { return path + std::to_string(number) + ".qvs"; }

bool copyBytes(int from, int to)
{
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(from, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file and means success; a negative result is a read error.
        if (n <= 0)
            return n == 0;
        // write may take fewer bytes than asked: if it accepts 40000 of 65536, the next turn
        // offers the remaining 25536.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, chunk + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            done += w;
        }
    }
}

// `copy` becomes a second name of `current` (a hard link costs no room on a full disk), or else a complete copy of
// its bytes; false when neither could be made.
bool keepCopyOf(const std::string& current, const std::string& copy)
{
    ::unlink(copy.c_str());
    // link fails if the target name exists, hence the unlink before it. Where hard links aren't
    // possible, the byte copy below takes over.
    if (::link(current.c_str(), copy.c_str()) == 0)
        return true;
    FileProblem problem = FileProblem::none;
    const int from = openRegularFile(current, O_RDONLY, problem);
    if (from < 0)
        return false;
    const int to = createFreshFile(copy);
    // fsync makes the copy count only once its bytes are flushed, as the commit will then replace
    // the original.
    bool copied = to >= 0 && copyBytes(from, to) && ::fsync(to) == 0;
    // close stands first in the expression, so the descriptor is released even when copying has
    // already failed, and an error from close fails the copy too.
    if (to >= 0)
        copied = ::close(to) == 0 && copied;
    ::close(from);
    return copied;
}

std::string asideName(const std::string& path) { return replacingTempName(copyName(path, 1)); }

// The current save under the name that becomes copy 1 once the new save is in place; false (logged, nothing left
// behind) when there is none or no copy could be made.
bool keepSaveAside(const std::string& path)
{
    std::error_code ignored;
    const std::string current = path + ".qvs";
    // symlink_status doesn't follow links, so a symbolic link in the save's place is not kept as a
    // copy.
    if (!fs::is_regular_file(fs::symlink_status(current, ignored)))
        return false;
    if (keepCopyOf(current, asideName(path)))
        return true;
    logError("Unable to keep a copy of \"%s\": the older copies stay as they were\n", current.c_str());
    ::unlink(asideName(path).c_str());
    return false;
}

void writeTable(const NamedRegistry<float>& table, SaveFileWriter& out)
{
    // The count precedes the entries because readSettingsTable uses it to know how many to read
    // before it expects the end marker.
    out.write(int32_t(table.size()));
    for (const auto& entry : table) {
        writeSaveString(entry.name, out);
        out.write(entry.value);
    }
    writeSectionEnd(out);
}

void writeCommonStrings(SaveFileWriter& out)
{
    const std::vector<const std::wstring*> texts = listCommonStrings();
    out.write(int32_t(texts.size()));
    for (const std::wstring* text : texts)
        writeSaveString(*text, out);
    writeSectionEnd(out);
}

void writeSections(SaveFileWriter& out)
{
    writeTable(gameSettings(), out);
    writeTable(formulaConstants(), out);
    out.write(currentGameTime());
    writeSectionEnd(out);
    // Every section interns its texts before the common strings are written; a text interned later
    // would be referenced in the file but missing from its table. The loop relies on the kinds
    // being numbered from 0 without gaps up to count.
    for (unsigned i = 0; i < unsigned(SaveSectionKind::count); ++i)
        saveSection(SaveSectionKind(i)).internTexts();
    writeCommonStrings(out);
    for (SaveSectionKind kind : markedSections) {
        saveSection(kind).write(out);
        writeSectionEnd(out);
    }
    for (SaveSectionKind kind : trailingSections)
        saveSection(kind).write(out);
}

void writeSaveFile(const std::string& name, int rotations)
{
    if (shellNetwork->isClientGame())
        throw SaveFileError(1, "Only servers may save the game.");
    std::error_code ignored;
    fs::create_directories(foundationState.userFolders.saves, ignored);
    const std::string path = savePathFor(name);
    SaveFileWriter out(path);
    const std::wstring player = sessionEmpires->playerEmpireName();
    out.writeDescription(player.empty() ? L"Unknown" : player, formatDateTime());
    writeSections(out);
    // The older copies move only once the new save has taken its place: a save that fails (a full disk) changes
    // no file. The current save is kept aside first, as the commit replaces it.
    const bool keptAside = rotations > 0 && keepSaveAside(path);
    if (!out.commit()) {
        // The save still stands under its own name here, so only the extra name is dropped.
        if (keptAside)
            ::unlink(asideName(path).c_str());
        throw SaveFileError(2, "Error writing file");
    }
    if (keptAside)
        rotateSaveFiles(path, rotations);
}

void showSaveError(const char* message)
{
    logError("Error saving save file: %s\n", message);
    if (!appState.engineDevice)
        return;
    const std::wstring text = L"There was an error saving the game. Specifically:\n" + toWide(message);
    // The false makes the box non-modal.
    appState.engineDevice->getGUIEnvironment()->addMessageBox(L"Error saving game", text.c_str(), false, irr::gui::EMBF_OK);
}

// Resumes processing however the write ends.
struct ProcessingPause {
    ProcessingPause() { sessionUniverse->pauseSystemProcessing(); }
    ~ProcessingPause() { sessionUniverse->resumeSystemProcessing(); }
};

std::mutex requestLock;
std::optional<std::pair<std::string, int>> requested;

// Relaxed order is enough because the counter publishes no other data.
std::atomic<unsigned> playerSaves{0};

} // namespace

std::string savePathFor(const std::string& name)
{
    // Both separators are cut on every platform: "a/b\c" leaves "c".
    const size_t cut = name.find_last_of("/\\");
    const std::string plain = cut == std::string::npos ? name : name.substr(cut + 1);
    if (!isPlainFileName(plain))
        throw SaveFileError(3, "No file name specified");
    return joinPath(foundationState.userFolders.saves, plain);
}

void rotateSaveFiles(const std::string& path, int rotations)
{
    std::error_code ignored;
    const std::string newest = asideName(path);
    if (!fs::is_regular_file(fs::symlink_status(newest, ignored)))
        return;
    // With 3 rotations two copies stay: copy 2 is deleted, copy 1 becomes 2 and the kept-aside
    // save becomes 1. With 1 rotation only copy 1 is deleted and the loop below doesn't run.
    const int kept = std::max(rotations - 1, 1);
    fs::remove(copyName(path, kept), ignored);
    // Going down from the highest number frees each target before it is needed. A target that
    // still exists is left alone, and a gap in the numbers only makes a rename fail, which is
    // ignored.
    for (int g = kept; g >= 2; --g)
        if (!fs::exists(copyName(path, g), ignored))
            fs::rename(copyName(path, g - 1), copyName(path, g), ignored);
    std::error_code failed;
    fs::rename(newest, copyName(path, 1), failed);
    if (failed) {
        logError("Unable to keep a copy of \"%s.qvs\": %s\n", path.c_str(), failed.message().c_str());
        ::unlink(newest.c_str());
    }
}

void writeSaveGame(const std::string& name, int rotations)
{
    // Declared outside the try block, so processing stays paused while a failure is reported and
    // resumes when the function is left.
    ProcessingPause pause;
    try {
        writeSaveFile(name, rotations);
        // Reached only if writeSaveFile didn't throw, so failed saves aren't counted.
        if (name != autosaveName)
            playerSaves.fetch_add(1, std::memory_order_relaxed);
        dumpPlayerStateForTest("saved");
    } catch (const SaveFileError& error) {
        showSaveError(error.message);
    }
}

unsigned playerSavesWritten() { return playerSaves.load(std::memory_order_relaxed); }

void requestSaveGame(const std::string& name, int rotations)
{
    std::lock_guard hold(requestLock);
    // emplace replaces a request still waiting.
    requested.emplace(name, rotations);
}

void runRequestedSave()
{
    std::optional<std::pair<std::string, int>> request;
    {
        std::lock_guard hold(requestLock);
        // The swap takes the request and empties the slot in one step. The save then runs without
        // the lock, so requesting threads don't wait for it, and a request made meanwhile stays
        // for the next call.
        request.swap(requested);
    }
    if (request)
        writeSaveGame(request->first, request->second);
}
