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
