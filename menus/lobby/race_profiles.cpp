// Race profiles: the `race` element between the race window's widgets and an XML file, and the profile files in
// the races folder of the chosen mod's profile folder.
#include "menus/lobby/internal/race_window.h"

#include <irrlicht/IGUIEditBox.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIListBox.h>
#include <irrlicht/IWriteFile.h>
#include <irrlicht/IXMLWriter.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <system_error>

#include "empire/traits.h"
#include "foundation/colour_text.h"
#include "foundation/localisation.h"
#include "foundation/log.h"
#include "foundation/string_helpers.h"
#include "foundation/text_convert.h"
#include "foundation/xml_files.h"
#include "gui/skinned_elements.h"
#include "menus/lobby/internal/color_picker.h"
#include "menus/lobby/internal/grid_image_selector.h"
#include "menus/lobby/internal/lobby_window.h"
#include "menus/lobby/internal/race_window_parts.h"
#include "menus/lobby/internal/trait_panel.h"
#include "render/render_state.h"

namespace fs = std::filesystem;
using namespace irr;
using XmlReader = io::IIrrXMLReader<wchar_t, IReferenceCounted>;

namespace {

// The case of the extension is ignored, so "Terran.XML" counts; a name under four characters is
// refused before substr() could be given a wrapped-around start. The bare name ".xml" counts too.
bool endsWithXml(const std::wstring& name)
{
    if (name.size() < 4)
        return false;
    std::wstring tail = name.substr(name.size() - 4);
    for (wchar_t& c : tail)
        c = wchar_t(std::towlower(c));
    return tail == L".xml";
}

// The races folder with all its parents made; empty when there is none or it cannot be made.
std::string racesFolderMade(const LobbyWindow& lobby)
{
    const std::string folder = lobby.racesFolder();
    if (folder.empty())
        return {};
    std::error_code ec;
    // create_directories() also returns false when the folder is already there, so its result is
    // not used; the is_directory() test after it decides. The error_code forms report failure
    // without throwing.
    fs::create_directories(folder, ec);
    return fs::is_directory(folder, ec) ? folder : std::string();
}

// A missing attribute reads as empty text. The null test matters because building a std::wstring
// from a null pointer is undefined.
std::wstring textOf(const XmlReader& xml, const wchar_t* attribute)
{
    const wchar_t* value = xml.getAttributeValueSafe(attribute);
    return value ? value : L"";
}

// Every negative selection is written as "-1", the mark for none; 4 becomes "4".
std::wstring selectionText(int selected) { return std::to_wstring(selected < 0 ? -1 : selected); }

// Flag and portrait numbers are taken as they come, without comparing them with the image lists;
// selectedImage() turns one outside its list into null when the page is drawn.
void readEmpire(RaceWindow& window, const XmlReader& xml)
{
    window.empireNameBox->setText(textOf(xml, L"name").c_str());
    window.colorDisplay->color = hexToColor(textOf(xml, L"color"));
    window.flagSelector->selected = s_to_i(textOf(xml, L"flag"));
    window.portraitSelector->selected = s_to_i(textOf(xml, L"portrait"));
}

// An id that matches no panel is passed over, so a profile naming a trait this window does not
// have still loads with the rest of its traits.
void tickTrait(RaceWindow& window, const std::wstring& id)
{
    for (TraitPanel* panel : window.traitPanels) {
        if (panel->trait->id == id) {
            panel->setSelected(true);
            return;
        }
    }
}

// Text nodes up to the closing tag of the description (or of a history) replace the description.
void readDescription(RaceWindow& window, XmlReader& xml)
{
    while (xml.read()) {
        if (xml.getNodeType() == io::EXN_TEXT) {
            window.descriptionBox->setText(xml.getNodeData());
        } else if (xml.getNodeType() == io::EXN_ELEMENT_END) {
            const std::wstring name = xml.getNodeName();
            if (name == L"description" || name == L"history")
                return;
        }
    }
}

}

// Both arguments are localisation keys, not finished text. The box is not modal, so the rest of
// the GUI stays usable while it is open.
void showLobbyResult(const wchar_t* caption, const wchar_t* text)
{
    renderState.device.gui->addMessageBox(translate(caption).c_str(), translate(text).c_str(), false, gui::EMBF_OK);
}

// Reduces typed text to one file name inside the races folder: "Terran" gives "Terran.xml", and
// "../Foo.XML" goes through "../Foo" and "..Foo" to "Foo.xml". Text with nothing left, such as
// "..", gives an empty string, which saveProfile() reports as a failure.
std::wstring plainProfileFileName(const std::wstring& fileName)
{
    std::wstring stem = endsWithXml(fileName) ? fileName.substr(0, fileName.size() - 4) : fileName;
    // Separators go before the leading dots: in "/..a" the slash would otherwise shield the dots
    // from the next step.
    std::erase_if(stem, [](wchar_t c) { return c == L'/' || c == L'\\' || c < 0x20 || c == 0x7F; });
    // Leading dots would make "." and ".." or a hidden file of the name.
    stem.erase(0, std::min(stem.find_first_not_of(L". "), stem.size()));
    return stem.empty() ? std::wstring() : stem + L".xml";
}

// The element and attribute names here must match those readRaceProfile() looks for. The race
// element is opened with its "empty" argument false and stays open until the last line.
void writeRaceProfile(const RaceWindow& window, io::IXMLWriter& xml)
{
    xml.writeElement(L"race", false, L"name", window.raceNameBox->getText());
    xml.writeLineBreak();
    // Eight hex digits and the terminator. The padding keeps leading zeros, so 0x00FF7F10 is
    // written as "00FF7F10".
    wchar_t colour[9];
    swprintf(colour, 9, L"%08X", unsigned(window.colorDisplay->color));
    xml.writeElement(L"empire", true, L"name", window.empireNameBox->getText(), L"color", colour, L"flag",
                     selectionText(window.flagSelector->selected).c_str(), L"portrait",
                     selectionText(window.portraitSelector->selected).c_str());
    xml.writeLineBreak();
    // The ship set is stored by name, so a profile does not depend on the order of the list. An
    // index outside the list writes no element, and reading then falls back to the first set.
    const int ship = window.shipSetSelector->selected;
    if (ship >= 0 && size_t(ship) < window.lobby->shipSetNames.size()) {
        xml.writeElement(L"shipset", true, L"name", window.lobby->shipSetNames[size_t(ship)].c_str());
        xml.writeLineBreak();
    }
    xml.writeElement(L"description");
    xml.writeText(window.descriptionBox->getText());
    xml.writeClosingTag(L"description");
    xml.writeLineBreak();
    xml.writeElement(L"traits");
    xml.writeLineBreak();
    for (const TraitPanel* panel : window.traitPanels) {
        if (!panel->isSelected())
            continue;
        xml.writeElement(L"trait", true, L"id", panel->trait->id.c_str());
        xml.writeLineBreak();
    }
    xml.writeClosingTag(L"traits");
    xml.writeLineBreak();
    xml.writeClosingTag(L"race");
}

// Fills the widgets from one forward pass, accepting the elements in whatever order they come.
// Traits are cleared first because the file lists just the ticked ones; without an empire element
// the empire fields keep what they showed.
void readRaceProfile(RaceWindow& window, XmlReader& xml)
{
    window.clearTraits();
    window.shipSetSelector->selected = 0; // a profile without a ship set takes the first
    while (xml.read()) {
        const std::wstring name = xml.getNodeName();
        // The points and the layout are brought up to date here, once all the traits of the
        // profile have been ticked.
        if (xml.getNodeType() == io::EXN_ELEMENT_END && name == L"race") {
            window.page = 0;
            window.updateTraitPoints();
            window.layoutPage();
            return;
        }
        if (xml.getNodeType() != io::EXN_ELEMENT)
            continue;
        // An empty description element has no closing tag, so readDescription() must not be called
        // for it: it would read on through the elements that follow.
        if (name == L"trait")
            tickTrait(window, textOf(xml, L"id"));
        else if (name == L"race")
            window.raceNameBox->setText(textOf(xml, L"name").c_str());
        else if (name == L"shipset")
            window.shipSetSelector->selected = int(shipSetIndex(*window.lobby, textOf(xml, L"name")));
        else if (name == L"description" && !xml.isEmptyElement())
            readDescription(window, xml);
        else if (name == L"empire")
            readEmpire(window, xml);
    }
}

// Entry i of profilePaths is the file behind item i of the list box, so both are cleared together
// and filled in step. Without a races folder both stay empty.
void RaceWindow::refreshProfileList()
{
    profilePaths.clear();
    profileList->clear();
    const std::string folder = racesFolderMade(*lobby);
    if (folder.empty())
        return;
    // Listed by path: the working folder stays as it is (other threads open files relative to it).
    std::error_code ec;
    // An error in opening or advancing ends the loop and keeps the entries found so far. The type
    // query has its own error code, so one unreadable entry does not stop the listing.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError))
            continue;
        const std::wstring name = toWide(it->path().filename().string());
        if (!endsWithXml(name))
            continue;
        profilePaths.push_back(toWide(it->path().string()));
        profileList->addItem(name.substr(0, name.size() - 4).c_str());
    }
}

void RaceWindow::saveProfile(const std::wstring& fileName)
{
    const std::string folder = racesFolderMade(*lobby);
    const std::wstring plain = plainProfileFileName(fileName);
    io::IWriteFile* file = folder.empty() || plain.empty() ? nullptr
                                                            : createReplacingWriteFile(folder + toNarrow(plain));
    // A null at any stage, from the folder, the name, the file or the writer, ends in the single
    // failure message below.
    io::IXMLWriter* xml = file ? createUtf8XmlWriter(file) : nullptr;
    if (file)
        file->drop(); // the writer holds it
    if (!xml) {
        showLobbyResult(L"#failure", L"#RW_FailedSave");
        return;
    }
    xml->writeXMLHeader();
    writeRaceProfile(*this, *xml);
    xml->drop(); // the file is complete and takes its name now
    showLobbyResult(L"#success", L"#RW_OkSave");
}

// Changes the window's widgets; the lobby entry takes the values over in apply().
void RaceWindow::loadProfile(const std::wstring& path)
{
    io::IXMLReader* xml = createXmlReaderFromFile(toNarrow(path));
    if (!xml) {
        showLobbyResult(L"#failure", L"#RW_FailedLoad");
        return;
    }
    readRaceProfile(*this, *xml);
    xml->drop();
}
