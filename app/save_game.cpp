// The save-game driver: the sections of a save in their fixed order, with rotation, the pause of processing and
// the report of a failure.
#include "app/save_game.h"

#include <filesystem>
#include <mutex>
#include <optional>

#include <irrlicht/irrlicht.h>

#include "app/ISessionEmpires.h"
#include "app/ISessionUniverse.h"
#include "app/IShellNetwork.h"
#include "app/game_settings.h"
#include "app/process_state.h"
#include "app/save_sections.h"
#include "app/session_state.h"
#include "foundation/common_strings.h"
#include "foundation/date_text.h"
#include "foundation/formula.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "foundation/text_convert.h"
#include "foundation/user_folders.h"

namespace fs = std::filesystem;

namespace {

constexpr SaveSectionKind markedSections[] = {SaveSectionKind::effectNames, SaveSectionKind::empires,
                                              SaveSectionKind::objectTree};
constexpr SaveSectionKind trailingSections[] = {SaveSectionKind::nextUID, SaveSectionKind::camera,
                                                SaveSectionKind::gasSprites, SaveSectionKind::modules};

std::string copyName(const std::string& path, int number) { return path + std::to_string(number) + ".qvs"; }

void writeTable(const NamedRegistry<float>& table, SaveFileWriter& out)
{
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
    fs::create_directories(userFolders.saves, ignored);
    const std::string path = savePathFor(name);
    if (rotations > 0 && fs::exists(path + ".qvs", ignored))
        rotateSaveFiles(path, rotations);
    SaveFileWriter out(path);
    const std::wstring player = sessionEmpires->playerEmpireName();
    out.writeDescription(player.empty() ? L"Unknown" : player, formatDateTime());
    writeSections(out);
    if (!out.commit())
        throw SaveFileError(2, "Error writing file");
}

void showSaveError(const char* message)
{
    logError("Error saving save file: %s\n", message);
    if (!engineDevice)
        return;
    const std::wstring text = L"There was an error saving the game. Specifically:\n" + toWide(message);
    engineDevice->getGUIEnvironment()->addMessageBox(L"Error saving game", text.c_str(), false, irr::gui::EMBF_OK);
}

// Resumes processing however the write ends.
struct ProcessingPause {
    ProcessingPause() { sessionUniverse->pauseSystemProcessing(); }
    ~ProcessingPause() { sessionUniverse->resumeSystemProcessing(); }
};

std::mutex requestLock;
std::optional<std::pair<std::string, int>> requested;

} // namespace

std::string savePathFor(const std::string& name)
{
    const size_t cut = name.find_last_of("/\\");
    const std::string plain = cut == std::string::npos ? name : name.substr(cut + 1);
    if (!isPlainFileName(plain))
        throw SaveFileError(3, "No file name specified");
    return joinPath(userFolders.saves, plain);
}

void rotateSaveFiles(const std::string& path, int rotations)
{
    std::error_code ignored;
    const int kept = std::max(rotations - 1, 1);
    fs::remove(copyName(path, kept), ignored);
    for (int g = kept; g >= 2; --g)
        if (!fs::exists(copyName(path, g), ignored))
            fs::rename(copyName(path, g - 1), copyName(path, g), ignored);
    fs::copy_file(path + ".qvs", copyName(path, 1), fs::copy_options::none, ignored);
}

void writeSaveGame(const std::string& name, int rotations)
{
    ProcessingPause pause;
    try {
        writeSaveFile(name, rotations);
    } catch (const SaveFileError& error) {
        showSaveError(error.message);
    }
}

void requestSaveGame(const std::string& name, int rotations)
{
    std::lock_guard hold(requestLock);
    requested.emplace(name, rotations);
}

void runRequestedSave()
{
    std::optional<std::pair<std::string, int>> request;
    {
        std::lock_guard hold(requestLock);
        request.swap(requested);
    }
    if (request)
        writeSaveGame(request->first, request->second);
}
