// The ship design library's side of the script loader. The Effects, Effectors and Sub Systems files come with
// their loaders; until then the loader's data stage reads none of them.
#include "design/internal/design_script_files.h"

#include "script/script_links.h"

namespace {

class DesignScriptFiles : public ScriptDesignLink {
};

} // namespace

void installDesignScriptFiles()
{
    static DesignScriptFiles files;
    scriptDesignLink.install(&files);
}
