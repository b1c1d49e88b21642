// Stand-ins for the particle editor's pick dialogs and sprite files until they are built: nothing opens, nothing
// is loaded or saved.
#include "editors/internal/particle_editor.h"

std::map<std::wstring, std::string>& particleFilePaths()
{
    static std::map<std::wstring, std::string> paths;
    return paths;
}

void showOpenSystemDialog() {}
void showAddSubSystemDialog() {}
void showMaterialPicker() {}
void closeParticleDialogs() {}
void loadParticleFolder(const std::map<std::string, std::string>&) {}
void openParticleSystem(const std::wstring&) {}
bool storeEditedSystem(const std::wstring&) { return false; }
bool saveParticleSystem() { return false; }
void saveParticleSystemAs() {}
