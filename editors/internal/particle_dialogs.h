// The particle editor's pick dialogs: preview tiles of the registered systems, the system list (open and add modes),
// the material picker and the sprite file save dialog. Main thread only; each dialog lives as long as its window.
#pragma once
#include <irrlicht/IGUIElement.h>

#include <string>

#include "gui/gui_callbacks.h"
#include "render/particles/IParticleSystemGenerator.h"

namespace irr::gui {
class IGUIPanel;
class IGUIWindow;
}
namespace irr::video {
class IVideoDriver;
class ITexture;
}

// Element ids of the dialogs (the callback table dispatches on them).
inline constexpr int materialPickerWindowId = 1500, materialPickerListId = 1501, materialPickerImageId = 1502;
inline constexpr int systemListWindowId = 1700, previewTileId = 1701, durationBoxId = 1702, delayBoxId = 1703;
inline constexpr int saveDialogWindowId = 1710, saveDialogFilesId = 1711, saveDialogNameId = 1712,
                     saveDialogFilterId = 1713, saveDialogSaveId = 1714, saveDialogCancelId = 1715;

// One system rendered once into a 128 x 128 texture when the tile is made; it does not animate. A system that
// cannot be made (or a driver without render targets) leaves the tile without a texture: it draws nothing but
// still takes its place and answers double clicks.
class CGUIParticleSystemPreview : public irr::gui::IGUIElement {
public:
    // Null parent: the GUI root. The parent owns the tile; the creator drops its own reference.
    CGUIParticleSystemPreview(const std::wstring& name, const irr::core::recti& rectangle,
                              irr::gui::IGUIElement* parent);
    ~CGUIParticleSystemPreview() override;
    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;

    const std::wstring& systemName() const { return name; }
    bool hasTexture() const { return texture != nullptr; }

private:
    // Borrows the scene: the editor's particle node is hidden and the active camera replaced for one
    // render-to-texture pass; both are back before this returns.
    void render();
    void renderInto(const irr::core::aabbox3df& box);

    irr::video::IVideoDriver* driver = nullptr; // the GUI's: outlives every element (the device drops it last)
    irr::video::ITexture* texture = nullptr;    // the driver's; removed with the tile
    std::wstring name;
    bool pressed = false;
};

// Lays tiles out in rows inside a panel, one per visited system, skipping the edited one and the one being edited.
class MakeParticlePreviews : public ps::ParticleSystemIterator {
public:
    MakeParticlePreviews(irr::gui::IGUIPanel* panel, irr::s32 rightmostEdge);
    // Fits the panel to its tiles.
    ~MakeParticlePreviews() override;
    int visit(const std::wstring& name) override;

private:
    irr::gui::IGUIPanel* panel; // the window owns it
    irr::core::recti next{4, 4, 132, 132};
    irr::s32 rightmost;
};

// A dialog that can end from its own event (its window closed, a tile chosen). It must not free its window, tiles or
// itself while that event is still travelling up through them: it is parked and deleted once the dispatch returned
// (endClosedParticleDialogs). A parked dialog takes no more events.
class ParticleDialog : public GuiCallback {
public:
    ~ParticleDialog() override;
    bool ended() const { return parked; }

protected:
    // Hides the window and hands this object to the next endClosedParticleDialogs; never deletes it now.
    void endAfterDispatch();
    irr::gui::IGUIWindow* window = nullptr; // one reference held; removed and dropped with the dialog

private:
    bool parked = false;
};

// The system list: every registered system as a tile, to open one ("Select Particle System") or to add it as a
// sub-system ("Add Particle System"). At most one: a new one deletes the current.
class ParticleSystemList : public ParticleDialog {
public:
    explicit ParticleSystemList(bool addMode);
    ~ParticleSystemList() override;
    bool OnEvent(const GUIEvent& event) override;

private:
    irr::s32 addTimingBoxes(irr::s32 width);
    void addChosenSubSystem(const std::wstring& name);
    bool addMode;
};

// "Add Material": the registry's materials by name, the selected one's first texture, a second selection adds it.
class AddMaterialList : public ParticleDialog {
public:
    AddMaterialList();
    ~AddMaterialList() override;
    bool OnEvent(const GUIEvent& event) override;
};

// The dialog's size on a screen of `width` x `height`: 80% of it, the width cut so that it less 26 pixels of frame
// is a whole number of 132-pixel tile columns.
irr::core::dimension2di systemListSize(irr::s32 width, irr::s32 height);


// The save dialog ("Load Sprite Definition"): the files of "Particles/" under one of two filters, a name box that
// proposes the current system's name, Save and Cancel. At most one; Save runs saveTypedParticleFile and ends the
// dialog when the name was taken, Cancel (or the close button) ends it with nothing saved.
class SpriteSaveDialog : public ParticleDialog {
public:
    explicit SpriteSaveDialog(const std::string& proposedName);
    ~SpriteSaveDialog() override;
    bool OnEvent(const GUIEvent& event) override;

private:
    void listFiles();
    void saveTyped();
};
// Test hook (QUORVANE_TEST_UI_RECTS): logs the rectangles of a dialog's tiles and controls.
void logParticleDialogMarks(const irr::gui::IGUIElement* window);

// Opens the save dialog (closing one that is open) with the proposed name in its box.
void openSpriteSaveDialog(const std::string& proposedName);
void closeSpriteSaveDialog();
