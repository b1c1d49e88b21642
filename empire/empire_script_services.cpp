// The empire library's side of the script host's functions: validity, formulas in an empire's variables, the
// player's empire, and the data files the loader reads for the empires.
#include "empire/internal/empire_script_services.h"

#include "empire/achievements.h"
#include "empire/diplomacy/clause_registry.h"
#include "empire/diplomacy/diplomacy_strings.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "empire/research/technology_file.h"
#include "foundation/formula.h"
#include "script/script_links.h"

namespace {

class EmpireScriptLink : public ScriptEmpireLink {
public:
    bool isValid(const empire& e) const override { return e.isValid(); }

    // The formula reads the empire's "Techs" and "Traits" variables, which change only under that lock.
    float evaluateFormula(const empire& forEmpire, const Formula& formula) const override
    {
        auto& e = const_cast<empire&>(forEmpire);
        RWLockGuard hold(e.memberLock(lockFormulaVars), true);
        return calculateFormula(&formula, e.formulaSpaces);
    }

    empire* localPlayerEmpire() const override { return getPlayerEmpire(); }

    // After the server scripts are built: the clause hooks are functions of their modules.
    void loadClauses(const std::string& path) override { ::loadClauses(path); }
    void loadDiplomacyStrings(const std::string& path) override { ::loadDiplomacyStrings(path); }
    void loadTechnologies(const std::string& path) override { ::loadTechnologies(path); }
    void checkTechnologyLinks() override { ::checkTechnologyLinks(); }
    void loadAchievements(irr::io::IIrrXMLReader<wchar_t, irr::IReferenceCounted>* reader) override { ::loadAchievements(reader); }
};

} // namespace

void installEmpireScriptServices()
{
    static EmpireScriptLink link;
    scriptEmpireLink.install(&link);
}
