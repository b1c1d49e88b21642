// The script modules' section of save files: the GUI modules' entries, then the server modules'.
#include "app/save_sections.h"
#include "script/internal/session_scripts.h"
#include "script/module_data.h"
#include "script/scripted_gui_manager.h"
#include "script/internal/scripted_manager.h"

namespace {

class ModuleDataSection : public SaveSection {
public:
    void write(SaveFileWriter& out) const override
    {
        scripted_gui_manager::saveModules(out);
        scripted_manager::saveModules(out);
    }
    void read(SaveFileReader& in) override { loadScriptModuleData(in); }
};

ModuleDataSection moduleDataSection;

} // namespace

void installModuleDataSection() { installSaveSection(SaveSectionKind::modules, moduleDataSection); }
