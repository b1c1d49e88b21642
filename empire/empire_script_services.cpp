// The empire library's side of the script host's functions. Empires keep no named values yet, so
// "evaluateFormula" sees the formula's constants only, and no data files of empires are read yet.
#include "empire/internal/empire_script_services.h"

#include "empire/empire.h"
#include "script/script_links.h"

namespace {

class EmpireScriptLink : public ScriptEmpireLink {
public:
    bool isValid(const empire& e) const override { return e.isValid(); }
};

} // namespace

void installEmpireScriptServices()
{
    static EmpireScriptLink link;
    scriptEmpireLink.install(&link);
}
