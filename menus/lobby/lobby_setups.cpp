// Saved setups: the lobby's state as an XML file ("last_setup.xml" and the named setups of "Setups/"), written in
// UTF-8 and read back through the lobby's own operations.
#include "foundation/foundation_state.h"
#include "menus/lobby/internal/lobby_window.h"

#include <irrlicht/IGUIComboBox.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIListBox.h>
#include <irrlicht/IWriteFile.h>
#include <irrlicht/IXMLWriter.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

#include "app/process_state.h"
#include "foundation/colour_text.h"
#include "foundation/localisation.h"
#include "foundation/log.h"
#include "foundation/mods.h"
#include "foundation/paths.h"
#include "foundation/save_file.h"
#include "foundation/string_helpers.h"
#include "foundation/text_convert.h"
#include "foundation/user_folders.h"
#include "foundation/xml_files.h"
#include "gui/skinned_elements.h"
#include "menus/internal/empire_settings_record.h"
#include "menus/lobby/internal/empire_entry.h"
#include "menus/lobby/internal/race_window.h"
#include "menus/lobby/internal/race_window_parts.h"
#include "render/render_state.h"

namespace fs = std::filesystem;
using namespace irr;
using XmlReader = io::IXMLReader;

namespace {

// Puts one value on its own line as an empty element with the single attribute `v`, the form
// readElements takes back through attribute(xml, L"v"). `<team v="2"/>` is a typical result.
void writeValue(io::IXMLWriter& xml, const wchar_t* element, const std::wstring& value)
{
    xml.writeLineBreak();
    xml.writeElement(element, true, L"v", value.c_str());
}

// The `emp` block carries no row number. On reading, its opening tag appends a computer row and
// the children then change the last record, so the values must follow their own `emp` tag
// directly.
void writeComputerPlayer(io::IXMLWriter& xml, const EmpireEntry& row)
{
    const EmpireSettings& s = *row.settings;
    xml.writeElement(L"emp");
    writeValue(xml, L"team", std::to_wstring(s.team));
    writeValue(xml, L"difficulty", std::to_wstring(s.difficulty));
    writeValue(xml, L"cheats", s.cheats ? L"true" : L"false");
    writeValue(xml, L"personality", std::to_wstring(s.personality));
    // A name that is still the last random one is left out, and so is such a colour below. Loading
    // then keeps what addComputerPlayer gave the new row instead of pinning the old draw.
    if (s.name != row.lastRandomName)
        writeValue(xml, L"name", s.name);
    if (s.color != row.lastRandomColor) {
        // Eight hexadecimal digits and the closing zero fill the nine characters exactly: 0xFF00A0
        // becomes "00FF00A0".
        wchar_t colour[9];
        swprintf(colour, 9, L"%08X", unsigned(s.color));
        writeValue(xml, L"color", colour);
    }
    xml.writeClosingTag(L"emp");
    xml.writeLineBreak();
}

// A missing attribute reads as empty text, so callers can compare or convert the result without a
// null check.
std::wstring attribute(const XmlReader& xml, const wchar_t* name)
{
    const wchar_t* value = xml.getAttributeValueSafe(name);
    return value ? value : L"";
}

// The first position of `value` in `list`, or -1.
s32 positionOf(const std::vector<std::wstring>& list, const std::wstring& value)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == value)
            return s32(i);
    return -1;
}

void readChosenLists(LobbyWindow& lobby, const XmlReader& xml)
{
    // The mod goes first and onModChanged runs before the map is looked up, so the map is searched
    // in the list that the mod change leaves behind. A mod or map that is not listed keeps the
    // current selection. The handlers are called by hand because Irrlicht's setSelected raises no
    // event.
    if (const s32 mod = positionOf(lobby.modNames, attribute(xml, L"mod")); mod >= 0) {
        lobby.modCombo->setSelected(mod);
        lobby.onModChanged();
    }
    if (const s32 map = positionOf(lobby.mapScripts, attribute(xml, L"map")); map >= 0) {
        lobby.mapCombo->setSelected(map);
        lobby.onMapChanged();
    }
}

// Borrows the race window as the parser's target: it is opened on the first record, filled from
// the XML, applied to that record and hidden again. The order matters, since apply() works on what
// open() selected and readRaceProfile filled in.
void readRace(LobbyWindow& lobby, XmlReader& xml)
{
    if (lobby.settings.empty() || !lobby.raceWindow)
        return;
    lobby.raceWindow->open(lobby.settings.front().get());
    readRaceProfile(*lobby.raceWindow, xml);
    lobby.raceWindow->apply();
    lobby.raceWindow->frame->setVisible(false);
}

// A child of `emp`: changes the last record.
void readComputerValue(LobbyWindow& lobby, const std::wstring& name, const std::wstring& value)
{
    if (lobby.settings.empty())
        return;
    EmpireSettings& s = *lobby.settings.back();
    if (name == L"team") {
        s.team = s_to_i(value);
    } else if (name == L"difficulty") {
        s.difficulty = s_to_i(value);
    } else if (name == L"name") {
        s.name = value;
    } else if (name == L"personality") {
        // Accepted are 0 up to and including the number of names: with 4 names, 0 to 4 pass, while
        // 5 or -1 leave the record as it was.
        const int personality = s_to_i(value);
        if (personality >= 0 && size_t(personality) <= lobby.personalityNames.size())
            s.personality = personality;
    } else if (name == L"color") {
        s.color = hexToColor(value);
    } else if (name == L"cheats") {
        s.cheats = value == L"true";
    }
}

// Reads the elements as a flat stream: closing tags and text are skipped and nesting is not
// tracked, so meaning depends on the order in the file. The tests above the network check apply in
// every kind of lobby, those below it in a single-player one.
void readElements(LobbyWindow& lobby, XmlReader& xml, NamedRegistry<float>& values)
{
    while (xml.read()) {
        if (xml.getNodeType() != io::EXN_ELEMENT)
            continue;
        const std::wstring name = xml.getNodeName();
        if (name == L"setting") {
            // Settings are just collected here. readSetupXml hands them to the widgets after the
            // whole file is read, when the mod and map are already chosen.
            values.getOrAdd(attribute(xml, L"id")).value = parseFloat(attribute(xml, L"v"));
        } else if (name == L"settings") {
            readChosenLists(lobby, xml);
        } else if (name == L"race") {
            readRace(lobby, xml);
        } else if (lobby.isNetworkGame) {
            continue; // the rest belongs to a single-player lobby
        } else if (name == L"player") {
            if (!lobby.settings.empty()) {
                lobby.settings.front()->team = s_to_i(attribute(xml, L"team"));
                lobby.entries.front()->refresh();
            }
        } else if (name == L"emp") {
            lobby.addComputerPlayer();
        } else {
            // Every other element counts as a value of the last record; a name that
            // readComputerValue does not know changes nothing.
            readComputerValue(lobby, name, attribute(xml, L"v"));
        }
    }
}

// Returns false when the file or its writer cannot be made, and then nothing of the setup has been
// written. The writer keeps the file alive, so dropping the writer also closes the file.
bool writeSetupFile(LobbyWindow& lobby, const std::string& path)
{
    io::IWriteFile* file = createReplacingWriteFile(path);
    io::IXMLWriter* xml = file ? createUtf8XmlWriter(file) : nullptr;
    if (file)
        file->drop(); // the writer holds it
    if (!xml)
        return false;
    xml->writeXMLHeader();
    writeSetupXml(lobby, *xml);
    xml->drop(); // the file is complete and takes its name now
    return true;
}

// create_directories also returns false for a folder that already exists, so the answer comes from
// is_directory instead.
bool makeSetupsFolder()
{
    std::error_code ec;
    fs::create_directories(setupsFolder(), ec);
    return fs::is_directory(setupsFolder(), ec);
}

} // namespace

// The name is appended directly, so perUserRoot() has to end with a separator.
std::string setupsFolder() { return perUserRoot() + "Setups/"; }

std::string lastSetupPath() { return perUserRoot() + "last_setup.xml"; }

// Writes the parts in the order the reader relies on: mod, map and settings, the local player's
// team, the computer rows, then the race. A lobby without rows ends after the settings.
void writeSetupXml(LobbyWindow& lobby, io::IXMLWriter& xml)
{
    NamedRegistry<float> values;
    lobby.storeWidgets(values);
    xml.writeLineBreak();
    xml.writeElement(L"settings", false, L"mod", toWide(foundationState.activeModName).c_str(), L"map",
                     toWide(processOptions.mapName).c_str());
    for (const auto& value : values) {
        // The largest float has 39 digits before the point; with sign, point, six decimals and
        // closing zero that makes 48 characters, so 64 are enough. A value of 0.5 is written as
        // "0.500000".
        wchar_t number[64];
        swprintf(number, 64, L"%0.6f", double(value.value));
        xml.writeLineBreak();
        xml.writeElement(L"setting", true, L"id", value.name.c_str(), L"v", number);
    }
    xml.writeLineBreak();
    xml.writeClosingTag(L"settings");
    if (lobby.settings.empty())
        return;
    xml.writeLineBreak();
    xml.writeElement(L"player", true, L"team", std::to_wstring(lobby.settings.front()->team).c_str());
    // Starts at 1 because the first row is written as `player` above. `entries` and `settings`
    // share their index, and rows of other human players are not saved.
    for (size_t i = 1; i < lobby.entries.size(); ++i)
        if (lobby.settings[i]->isAI)
            writeComputerPlayer(xml, *lobby.entries[i]);
    xml.writeLineBreak();
    xml.writeElement(L"race");
    if (lobby.raceWindow) {
        // writeRaceProfile takes the race from the window, so the window is opened on the first
        // record for the writing and hidden afterwards.
        lobby.raceWindow->open(lobby.settings.front().get());
        writeRaceProfile(*lobby.raceWindow, xml);
        lobby.raceWindow->frame->setVisible(false);
    }
    xml.writeLineBreak();
    xml.writeClosingTag(L"race");
}

void readSetupXml(LobbyWindow& lobby, XmlReader& xml)
{
    // The records are gathered first because removeEntry erases from `settings`, which would upset
    // a loop running over it.
    std::vector<EmpireSettings*> computers;
    for (size_t i = 1; i < lobby.settings.size(); ++i)
        if (lobby.settings[i]->isAI)
            computers.push_back(lobby.settings[i].get());
    for (EmpireSettings* record : computers)
        lobby.removeEntry(record);
    NamedRegistry<float> values;
    // An exception ends the reading but not the load: rows and values read up to then stay and are
    // shown below.
    try {
        readElements(lobby, xml, values);
    } catch (const std::exception&) {
        logError("Error reading XML file. Cannot continue loading file.\n");
    }
    // A setup never fixes the galaxy: the seed keeps what the widget shows.
    if (const int seed = values.find(L"SEED"); seed >= 0)
        values.erase(seed);
    // readComputerValue changes records without touching their rows, so the rows are brought up to
    // date here in one go.
    for (EmpireEntry* row : lobby.entries)
        row->refresh();
    lobby.loadWidgets(values);
}

bool writeLastSetup(LobbyWindow& lobby) { return writeSetupFile(lobby, lastSetupPath()); }

// The conditions run from left to right and stop at the first failure: an empty plain name creates
// neither folder nor file and gives the failure message.
void saveSetup(LobbyWindow& lobby, const std::wstring& name)
{
    const std::wstring plain = plainProfileFileName(name);
    if (!plain.empty() && makeSetupsFolder() && writeSetupFile(lobby, setupsFolder() + toNarrow(plain)))
        showLobbyResult(L"#success", L"#LW_OkSave");
    else
        showLobbyResult(L"#failure", L"#LW_FailedSave");
}

// Fills `setupList` and `setupPaths` in step, so that a list position is also the index of its
// path. Both are emptied first and stay empty when the folder cannot be made.
void listSetups(LobbyWindow& lobby)
{
    lobby.setupList->clear();
    lobby.setupPaths.clear();
    if (!makeSetupsFolder())
        return;
    // Listed by path: the working folder stays as it is (other threads open files relative to it).
    std::vector<std::pair<std::string, std::string>> names;
    std::error_code ec;
    // The error-code forms keep a failing folder from throwing; an error ends the loop with the
    // names found so far. The type test has its own code, so trouble with one entry does not stop
    // the listing.
    for (fs::directory_iterator it(setupsFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        const std::string name = it->path().filename().string();
        // The extension counts in either case and its four characters are cut from the shown name:
        // "Duel.XML" is listed as "Duel".
        if (!it->is_directory(typeError) && endsWithNoCase(name, ".xml"))
            names.emplace_back(name.substr(0, name.size() - 4), it->path().string());
    }
    // Sorts by name in byte order, so "Zeta" comes before "alpha". The pair carries the path along
    // with its name.
    std::sort(names.begin(), names.end());
    for (const auto& [name, path] : names) {
        lobby.setupList->addItem(toWide(name).c_str());
        lobby.setupPaths.push_back(path);
    }
}

// A file that cannot be opened leaves the lobby unchanged. Otherwise the reader belongs to this
// function, which drops it after use.
void loadSetupFile(LobbyWindow& lobby, const std::string& path)
{
    io::IXMLReader* xml = createXmlReaderFromFile(path);
    if (!xml) {
        showLobbyResult(L"#failure", L"#LW_FailedLoad");
        return;
    }
    readSetupXml(lobby, *xml);
    xml->drop();
}
