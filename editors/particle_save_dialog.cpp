// The particle editor's save dialog: a modal window of ours that lists the sprite files of "Particles/" and takes
// the name to save under.
#include <irrlicht/IGUIButton.h>
#include <irrlicht/IGUIComboBox.h>
#include <irrlicht/IGUIEditBox.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIListBox.h>
#include <irrlicht/IGUIWindow.h>
#include <irrlicht/IVideoDriver.h>

#include "app/gui_event_type.h"
#include "editors/internal/particle_dialogs.h"
#include "editors/internal/particle_editor.h"
#include "editors/internal/particle_files.h"
#include "foundation/text_convert.h"
#include "render/render_state.h"

using namespace irr;

namespace {

// Shows a modal window where the user picks or types a sprite file name and saves under it. The
// constructor builds the controls, registers the object for their ids and fills the file list;
// after that OnEvent turns callbacks into a save, a refilled list or a cancel. Saving and
// cancelling both finish through endAfterDispatch, because the control that raised the event is
// still on the call stack.
constexpr s32 dialogWidth = 420, dialogHeight = 320;

SpriteSaveDialog* currentSaveDialog = nullptr; // at most one; main thread

// Null both when no element below the window has this id and when it is of another type, so
// callers need one test.
template <class T>
T* dialogElement(gui::IGUIWindow* window, int id)
{
    return dynamic_cast<T*>(window->getElementFromId(id, true));
}

}

SpriteSaveDialog::SpriteSaveDialog(const std::string& proposedName)
{
    gui::IGUIEnvironment* gui = renderState.device.gui;
    const core::dimension2du screen = renderState.device.driver->getScreenSize();
    // Cast before subtracting, so a small screen gives a negative corner instead of an unsigned
    // wrap: width 1024 gives 512 - 210 = 302, width 400 gives -10.
    const core::position2di at(s32(screen.Width) / 2 - dialogWidth / 2, s32(screen.Height) / 2 - dialogHeight / 2);
    window = gui->addWindow({at, at + core::position2di(dialogWidth, dialogHeight)}, true, L"Load Sprite Definition",
                            nullptr, saveDialogWindowId);
    // Our own reference keeps the pointer valid even after the window has left the GUI tree.
    window->grab();
    gui->addListBox({8, 26, 412, 200}, window, saveDialogFilesId, true);
    gui->addStaticText(L"File name:", {8, 210, 90, 228}, false, false, window);
    gui->addEditBox(toWide(proposedName).c_str(), {92, 208, 412, 230}, true, window, saveDialogNameId);
    gui->addStaticText(L"Files of type:", {8, 240, 90, 258}, false, false, window);
    gui::IGUIComboBox* filter = gui->addComboBox({92, 238, 412, 260}, window, saveDialogFilterId);
    filter->addItem(L"Sprite Files (*.spr)");
    filter->addItem(L"All Files");
    filter->setSelected(0);
    gui->addButton({240, 280, 320, 306}, window, saveDialogSaveId, L"Save");
    gui->addButton({328, 280, 408, 306}, window, saveDialogCancelId, L"Cancel");
    for (int id : {saveDialogWindowId, saveDialogFilesId, saveDialogNameId, saveDialogFilterId, saveDialogSaveId,
                   saveDialogCancelId})
        setGuiCallbackObject(id, this);
    listFiles();
    // Comes last, because the marks are found by walking the finished tree of controls.
    logParticleDialogMarks(window);
}

SpriteSaveDialog::~SpriteSaveDialog()
{
    if (currentSaveDialog == this)
        currentSaveDialog = nullptr;
}

void SpriteSaveDialog::listFiles()
{
    auto* list = dialogElement<gui::IGUIListBox>(window, saveDialogFilesId);
    auto* filter = dialogElement<gui::IGUIComboBox>(window, saveDialogFilterId);
    if (!list || !filter)
        return;
    list->clear();
    for (const std::string& name : spriteFolderListing(particleSaveFolder, filter->getSelected()))
        list->addItem(toWide(name).c_str());
}

void SpriteSaveDialog::saveTyped()
{
    const auto* box = dialogElement<gui::IGUIEditBox>(window, saveDialogNameId);
    // A name that leaves no file name keeps the dialog open for another try.
    if (box && saveTypedParticleFile(toNarrow(box->getText())))
        endAfterDispatch(); // the Save button or the box that raised this is still on the call stack
}

bool SpriteSaveDialog::OnEvent(const GUIEvent& event)
{
    // Once ended, the window can still raise events; ignoring them keeps a second click from
    // saving again.
    if (ended() || !event.Caller)
        return false;
    const int id = event.Caller->getID();
    const int kind = event.EventType;
    if ((id == saveDialogWindowId && kind == GEVT_Closed) || (id == saveDialogCancelId && kind == GEVT_Clicked)) {
        endAfterDispatch(); // cancelled: nothing saved
        // The window's close event is left unabsorbed, which lets an Irrlicht window go on to
        // remove itself; the Cancel click is consumed.
        return id == saveDialogCancelId;
    }
    if ((id == saveDialogSaveId && kind == GEVT_Clicked) || (id == saveDialogNameId && kind == GEVT_EditBox_Enter_Pressed)) {
        saveTyped();
        return true;
    }
    if (id == saveDialogFilterId && kind == GEVT_ComboBox_Changed) {
        listFiles();
        return true;
    }
    auto* list = dynamic_cast<gui::IGUIListBox*>(event.Caller);
    auto* box = dialogElement<gui::IGUIEditBox>(window, saveDialogNameId);
    // No selection is -1, which must not reach the unsigned cast below.
    if (id != saveDialogFilesId || !list || !box || list->getSelected() < 0)
        return false;
    if (kind == GEVT_Listbox_Changed || kind == GEVT_Listbox_Selected_Again)
        box->setText(list->getListItem(u32(list->getSelected())));
    // Choosing the selected entry again also saves. The name must already be in the box, since
    // saveTyped reads it from there.
    if (kind == GEVT_Listbox_Selected_Again)
        saveTyped();
    return false;
}

void openSpriteSaveDialog(const std::string& proposedName)
{
    endClosedParticleDialogs();
    closeSpriteSaveDialog();
    currentSaveDialog = new SpriteSaveDialog(proposedName);
}

void closeSpriteSaveDialog()
{
    // Deletes at once, so this must not be called from inside the dialog's own OnEvent. With no
    // dialog open the pointer is null and nothing happens.
    delete currentSaveDialog; // its destructor forgets it
}
