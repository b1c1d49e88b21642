// The shell's editor service.
#include "editors/internal/shell_editors.h"

#include "app/IShellEditors.h"
#include "editors/internal/editors.h"

namespace {

// Forwards the shell's editor calls to the global functions of the same names, through one static
// object that registerEditorsWithShell installs.
class ShellEditors : public IShellEditors {
public:
    // Without the leading :: the override would call itself endlessly.
    void runParticleEditor() override { ::runParticleEditor(); }
    void runModelEditor() override { ::runModelEditor(); }
    bool editorCameraKeys(const irr::SEvent& event) override { return ::editorCameraKeys(event); }
    bool pickEditorPoint(const irr::SEvent& event) override { return ::pickEditorPoint(event); }
};

ShellEditors service;

}

void registerEditorsWithShell()
{
    shellEditors.install(&service);
}
