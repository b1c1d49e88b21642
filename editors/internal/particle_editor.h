// The particle editor: one edited system named "__internal", running in front of an orbit camera, with panels for
// its emitter numbers, sub-systems, materials and key frames, and sprite files opened and saved. Main thread only:
// the editor runs its own frame loop there.
#pragma once
#include <list>
#include <map>
#include <string>
#include <vector>

#include "render/particles/IParticleSystemGenerator.h"

namespace irr {
struct SEvent;
namespace gui {
class IGUIElement;
}
namespace scene {
class ISceneNode;
}
}
namespace ps {
class IParticleStage;
}
class ParticleSystemList;
class AddMaterialList;

inline constexpr wchar_t editedSystemName[] = L"__internal";

// One set for the program; valid while runParticleEditor runs, empty otherwise.
struct ParticleEditorState {
    ps::IParticleSystemGenerator* generator = nullptr;    // owned for the editor's run
    ps::ParticleSystemDescriptor* edited = nullptr;        // "__internal", owned by the generator
    std::wstring currentName;                              // empty for a new system
    std::string currentFile;                               // where it was loaded from or saved to; empty when none
    ps::IParticleStage* stage = nullptr;                   // reference held
    irr::scene::ISceneNode* particleNode = nullptr;        // parent of the running preview
    std::list<ps::IParticleSystem*> liveSystems;
    bool playing = true;
    bool generating = true;
    bool mainMenuRequested = false;
    unsigned backgroundIndex = 0;
    std::vector<irr::gui::IGUIElement*> elements;          // removed when the editor ends
    ParticleSystemList* systemList = nullptr;              // at most one of each dialog
    AddMaterialList* materialPicker = nullptr;
};
extern ParticleEditorState particleEditor;

// The screen and its preview.
void loadAllMaterials();
void restartPreview();
void stopPreviewSystems();
void updatePreviewSystems(float seconds);
bool onParticleFileMenu(const irr::SEvent& event);
bool onParticleBackgroundMenu(const irr::SEvent& event);

// Value editors and key frames.
void refreshParticlePanel();
void addSubSystem(const std::wstring& name, float duration, float delay);
void addMaterialToSystem(const irr::video::SMaterial& material, const std::wstring& name);

// Previews and pick dialogs.
void showOpenSystemDialog();     // the system list in open mode (tool bar 61, File > Open...)
void showAddSubSystemDialog();   // the system list in add mode ("Pick Particle Sys")
void showMaterialPicker();       // "Pick Material"
void closeParticleDialogs();     // both dialogs, when the editor ends

// Sprite files.
// Where each loaded or saved system lives; kept for the whole process. A lookup of a missing name inserts it with
// an empty path.
std::map<std::wstring, std::string>& particleFilePaths();
void loadParticleFolder(const std::map<std::string, std::string>& files); // a FolderFiles callback
void openParticleSystem(const std::wstring& name);
bool storeEditedSystem(const std::wstring& name);
bool saveParticleSystem();
void saveParticleSystemAs();

// The screen's phases and the value editors' helpers.
struct GUIEvent;

// The start of runParticleEditor in its phases, in the order it runs them; tests run the ones they need (a test
// that must start on the default thrust leaves the particle files out).
void beginParticleEditor();        // the flags, the callback table, the generator, the materials
void loadEditorParticleFiles();    // every ".spr" file of the data folders, through loadParticleFolder
void chooseEditedSystem();         // a copy of "thrust", else the default thrust; nothing is written
void buildParticleEditorScene();   // the stage, the particle node, the preview and the orbit camera
void buildParticleEditorGui();     // backgrounds, menu, tool bar, the two windows, info text; the panel filled
void endParticleEditor();          // every way out: nothing of the editor stays on the next screen

// What New puts into the edited system before its state word: the library's fresh descriptor with a spread of 0
// (the library's own default, every direction, is not what an empty emitter should show).
ps::ParticleSystemDescriptor freshParticleDescriptor();

// Insert-or-replace of the key of exactly `time` on a curve; false (nothing changed) when the curve refuses it.
template <class T>
bool setKeyPoint(ps::SBezier<ps::SRandomRange<T>>& curve, float time, const T& lower, const T& upper)
{
    return curve.setKeyPoint(time, ps::SRandomRange<T>{lower, upper});
}

// The sub-menus' entries in the GUI callback table (the SEvent forms above translate and call these).
bool onParticleFileMenu(const GUIEvent& event);
bool onParticleBackgroundMenu(const GUIEvent& event);

// The frame loop calls this after each event dispatch (after the device ran its events). A dialog that
// ends from its own event (its window closed, a tile chosen in open mode, Save or Cancel) is only hidden then, so
// that nothing is freed under the OnEvent that is still running; this deletes it.
void endClosedParticleDialogs();
