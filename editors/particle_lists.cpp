// The particle editor's two pick dialogs: the system list of preview tiles (open and add modes) and the material
// picker, and the parking of a dialog that ends from its own event until that event's dispatch has returned.
#include <irrlicht/IGUIEditBox.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIFont.h>
#include <irrlicht/IGUIImage.h>
#include <irrlicht/IGUIListBox.h>
#include <irrlicht/IGUISkin.h>
#include <irrlicht/IGUIWindow.h>
#include <irrlicht/IVideoDriver.h>

#include <algorithm>
#include <vector>

#include "app/gui_event_type.h"
#include "editors/internal/particle_dialogs.h"
#include "editors/internal/particle_editor.h"
#include "foundation/string_helpers.h"
#include "gui/IGUIPanel.h"
#include "render/render_state.h"
#include "render/resources/resource_registry.h"

using namespace irr;

namespace {

// Builds two modal windows, one for picking a particle system and one for picking a material, and
// hands the choice to the edited system. A constructor makes the window, takes a reference to it,
// registers the dialog for its events and stores it in particleEditor, after deleting the one
// stored there before. OnEvent then receives the clicks and calls openParticleSystem, addSubSystem
// or addMaterialToSystem. Ending takes two steps: endAfterDispatch hides and parks the dialog, and
// endClosedParticleDialogs deletes it later, when none of its events is still running.
constexpr int subSystemListId = 185, materialListId = 115;

// Dialogs that ended from their own events, waiting for the dispatch to return. Main thread.
std::vector<ParticleDialog*>& parkedDialogs()
{
    static std::vector<ParticleDialog*> waiting;
    return waiting;
}

core::dimension2di screenSize()
{
    // Made signed so that the subtractions in the layout code can go below zero instead of
    // wrapping round.
    const core::dimension2du size = renderState.device.driver->getScreenSize();
    return {s32(size.Width), s32(size.Height)};
}

template <class T>
T* editorElement(int id)
{
    // Takes the first element with this id and gives null if there is none or it has another type;
    // unlike findOfType, it does not search on past a wrong type.
    gui::IGUIElement* found = renderState.device.gui->getRootGUIElement()->getElementFromId(id, true);
    return dynamic_cast<T*>(found);
}

gui::IGUIStaticText* addFittedText(const wchar_t* text, core::position2di at, gui::IGUIElement* parent,
                                   core::dimension2di& size)
{
    gui::IGUIFont* font = renderState.device.gui->getSkin()->getFont();
    // Without a font the measured size is zero. The size goes back to the caller, which places the
    // edit box after the label by it.
    const core::dimension2du measured = font ? font->getDimension(text) : core::dimension2du();
    size = {s32(measured.Width), s32(measured.Height)};
    return renderState.device.gui->addStaticText(text, {at, at + core::position2di(size.Width, size.Height)}, false,
                                                 false, parent);
}

// The registry material of a picked name; null for a name that only gives the error material.
const video::SMaterial* pickedMaterial(const gui::IGUIListBox& list)
{
    const s32 selected = list.getSelected();
    if (selected < 0)
        return nullptr;
    const video::SMaterial* material = findMaterial(list.getListItem(u32(selected)));
    return material == errorMaterial() ? nullptr : material;
}

}

ParticleDialog::~ParticleDialog()
{
    auto& waiting = parkedDialogs();
    // A dialog can be deleted directly while it is still parked. Leaving its pointer in the list
    // would make endClosedParticleDialogs delete it a second time.
    waiting.erase(std::remove(waiting.begin(), waiting.end(), this), waiting.end());
    if (window) {
        window->remove(); // a window closed by its button has removed itself already
        window->drop();
    }
}

void ParticleDialog::endAfterDispatch()
{
    // Parking twice would put the pointer in the list twice and delete the dialog twice.
    if (parked)
        return;
    parked = true;
    if (window)
        window->setVisible(false);
    // particleEditor still points at the parked dialog; that pointer is cleared only by the
    // destructor.
    parkedDialogs().push_back(this);
}

void endClosedParticleDialogs()
{
    // Taken out first: a destructor takes itself off the list.
    std::vector<ParticleDialog*> ending;
    ending.swap(parkedDialogs());
    for (ParticleDialog* dialog : ending)
        delete dialog;
}

core::dimension2di systemListSize(s32 width, s32 height)
{
    s32 e = (8 * width) / 10;
    // Trims the width to 26 plus a multiple of 132. The constructor loses 8 to the panel's margins
    // and 18 more before the tiles, so they get an exact multiple: a screen 1920 wide gives 1536,
    // trimmed to 1478, and 1452 for the tiles, which is 11 times 132.
    e -= (e - 26) % 132;
    return {e, (8 * height) / 10};
}

ParticleSystemList::ParticleSystemList(bool add) : addMode(add)
{
    // Parked dialogs go first. If the current list is among them, its destructor clears
    // particleEditor.systemList, so the delete below meets null and not a dialog that is already
    // gone.
    endClosedParticleDialogs();
    delete particleEditor.systemList;
    particleEditor.systemList = this;
    gui::IGUIEnvironment* gui = renderState.device.gui;
    const core::dimension2di screen = screenSize();
    const core::dimension2di size = systemListSize(screen.Width, screen.Height);
    const core::position2di at(screen.Width / 2 - size.Width / 2, screen.Height / 2 - size.Height / 2);
    window = gui->addWindow({at, at + core::position2di(size.Width, size.Height)}, true,
                            add ? L"Add Particle System" : L"Select Particle System", nullptr, systemListWindowId);
    // The dialog's own reference keeps the pointer valid after the window has removed itself on
    // closing; the base destructor drops it.
    window->grab();
    setGuiCallbackObject(systemListWindowId, this);
    const s32 top = add ? addTimingBoxes(size.Width) : 22;
    gui::IGUIPanel* panel = gui::addPanel(gui, {4, top, size.Width - 4, size.Height - 4}, window, -1, false,
                                          gui::SBM_Auto, gui::SBM_Invisible);
    if (particleEditor.generator) {
        MakeParticlePreviews tiles(panel, panel->getRelativePosition().getWidth() - 18);
        particleEditor.generator->iterate(tiles);
    }
    // One registration serves all tiles with this id. OnEvent tells them apart by the caller's
    // system name.
    setGuiCallbackObject(previewTileId, this);
    logParticleDialogMarks(window);
}

// "Duration (seconds): " [1] and "Delay (seconds): " [0] on one line; answers where the tiles start below them.
s32 ParticleSystemList::addTimingBoxes(s32 width)
{
    gui::IGUIEnvironment* gui = renderState.device.gui;
    core::dimension2di first, second;
    // The label comes first because its measured width places the box: a label 120 wide puts the
    // box from 124 to 374.
    addFittedText(L"Duration (seconds): ", {4, 24}, window, first);
    gui->addEditBox(L"1", {first.Width + 4, 22, first.Width + 254, first.Height + 26}, true, window, durationBoxId);
    const s32 half = width / 2;
    addFittedText(L"Delay (seconds): ", {half + 4, 24}, window, second);
    const s32 left = half + second.Width + 4;
    gui->addEditBox(L"0", {left, 22, left + 250, second.Height + 26}, true, window, delayBoxId);
    // The boxes end at the text height plus 26, so the tiles start 2 below them: with text 12
    // high, the boxes end at 38 and the tiles start at 40.
    return first.Height + 28;
}

ParticleSystemList::~ParticleSystemList()
{
    if (particleEditor.systemList == this)
        particleEditor.systemList = nullptr;
}

bool ParticleSystemList::OnEvent(const GUIEvent& event)
{
    // An ended dialog exists, and stays registered for events, until it is deleted, so anything
    // that still arrives is ignored.
    if (ended() || !event.Caller)
        return false;
    const int id = event.Caller->getID();
    if (id == systemListWindowId && event.EventType == GEVT_Closed) {
        endAfterDispatch(); // the window removes itself once this returns false
        return false;
    }
    const auto* tile = dynamic_cast<const CGUIParticleSystemPreview*>(event.Caller);
    if (id != previewTileId || event.EventType != GEVT_Clicked || !tile)
        return false;
    const std::wstring name = tile->systemName();
    // Adding leaves the dialog open, so several sub-systems can be added in a row; opening a
    // system ends it.
    if (addMode) {
        addChosenSubSystem(name);
        return true;
    }
    openParticleSystem(name);
    endAfterDispatch(); // the tile that raised this is still on the call stack
    return true;
}

void ParticleSystemList::addChosenSubSystem(const std::wstring& name)
{
    if (!particleEditor.generator || !particleEditor.generator->find(name))
        return;
    const auto* durationBox = window->getElementFromId(durationBoxId, true);
    const auto* delayBox = window->getElementFromId(delayBoxId, true);
    const float duration = durationBox ? parseFloat(durationBox->getText()) : 0.f;
    const float delay = delayBox ? parseFloat(delayBox->getText()) : 0.f;
    // Written as a negation so that a value that is not a number is refused too. A missing
    // duration box counts as 0 and also adds nothing, while the delay is taken as it is.
    if (!(duration > 0))
        return;
    addSubSystem(name, duration, delay);
    if (auto* list = editorElement<gui::IGUIListBox>(subSystemListId))
        list->addItem(name.c_str());
    restartPreview();
}

AddMaterialList::AddMaterialList()
{
    endClosedParticleDialogs();
    // The old picker must go before this one registers itself: its destructor erases the callbacks
    // by id and would otherwise take away the new ones.
    delete particleEditor.materialPicker;
    gui::IGUIEnvironment* gui = renderState.device.gui;
    // Starts at 100 by 100, so the scaled edges of the children read as percentages. The list's
    // right edge at 40 stays at 40% after the resize below, about 614 in a window 1536 wide, while
    // edges aligned to a side keep their distance in pixels. The alignments must therefore be set
    // before the resize.
    window = gui->addWindow({0, 0, 100, 100}, true, L"Add Material", nullptr, materialPickerWindowId);
    window->grab();
    setGuiCallbackObject(materialPickerWindowId, this);
    gui::IGUIListBox* list = gui->addListBox({4, 22, 40, 96}, window, materialPickerListId, true);
    list->setAlignment(gui::EGUIA_UPPERLEFT, gui::EGUIA_SCALE, gui::EGUIA_UPPERLEFT, gui::EGUIA_LOWERRIGHT);
    for (const auto& [name, material] : renderState.resources.materials.all())
        list->addItem(name.c_str());
    setGuiCallbackObject(materialPickerListId, this);
    gui::IGUIImage* image = gui->addImage({41, 22, 96, 90}, window, materialPickerImageId);
    image->setUseAlphaChannel(true);
    image->setAlignment(gui::EGUIA_SCALE, gui::EGUIA_LOWERRIGHT, gui::EGUIA_UPPERLEFT, gui::EGUIA_LOWERRIGHT);
    const core::dimension2di s = screenSize();
    window->setRelativePosition(
        {s.Width / 2 - 2 * s.Width / 5, s.Height / 2 - 2 * s.Height / 5, s.Width / 2 + 2 * s.Width / 5,
         s.Height / 2 + 2 * s.Height / 5});
    particleEditor.materialPicker = this;
    logParticleDialogMarks(window);
}

AddMaterialList::~AddMaterialList()
{
    if (particleEditor.materialPicker != this)
        return;
    particleEditor.materialPicker = nullptr;
    // Without this, the callback table would keep pointing at the deleted dialog.
    for (int id : {materialPickerWindowId, materialPickerListId, materialPickerImageId})
        eraseGuiCallback(id);
}

bool AddMaterialList::OnEvent(const GUIEvent& event)
{
    if (ended() || !event.Caller)
        return false;
    const int id = event.Caller->getID();
    if (id == materialPickerWindowId && event.EventType == GEVT_Closed) {
        endAfterDispatch();
        return false;
    }
    const auto* list = dynamic_cast<const gui::IGUIListBox*>(event.Caller);
    if (id != materialPickerListId || !list)
        return false;
    const video::SMaterial* material = pickedMaterial(*list);
    if (!material)
        return false;
    // Selecting a row only previews the material; choosing the selected row again adds it. The
    // picker stays open after that, so more can be added.
    if (event.EventType == GEVT_Listbox_Changed) {
        auto* image = dynamic_cast<gui::IGUIImage*>(window->getElementFromId(materialPickerImageId, true));
        video::ITexture* texture = material->getTexture(0);
        if (image) {
            image->setImage(texture);
            const core::recti area = image->getAbsolutePosition();
            const core::dimension2du own = texture ? texture->getOriginalSize() : core::dimension2du();
            // Scales only when the texture is larger than the area on at least one side. In an
            // area of 300 by 200, a 512 by 128 texture is scaled and a 256 by 128 one keeps its
            // own size. Without a texture the size is zero and nothing is scaled.
            image->setScaleImage(u32(area.getWidth()) < own.Width || u32(area.getHeight()) < own.Height);
        }
    } else if (event.EventType == GEVT_Listbox_Selected_Again) {
        // The row number is valid here, because pickedMaterial gives null when nothing is
        // selected.
        const std::wstring name = list->getListItem(u32(list->getSelected()));
        addMaterialToSystem(*material, name);
        if (auto* materials = editorElement<gui::IGUIListBox>(materialListId))
            materials->addItem(name.c_str());
    }
    return false;
}

void showOpenSystemDialog()
{
    new ParticleSystemList(false); // owned as the current dialog; deleted when it ends
}

void showAddSubSystemDialog()
{
    // Both modes share the one slot in particleEditor, which the constructor fills, so this
    // replaces a list that is open for opening a system.
    new ParticleSystemList(true);
}

void showMaterialPicker()
{
    new AddMaterialList;
}

void closeParticleDialogs()
{
    // Parked dialogs are deleted first, which clears their pointers, so the deletes below reach
    // only dialogs that are still open. Those go at once, without parking, so this must not be
    // called from within a dialog's own event.
    endClosedParticleDialogs();
    delete particleEditor.systemList;
    delete particleEditor.materialPicker;
    closeSpriteSaveDialog();
}
