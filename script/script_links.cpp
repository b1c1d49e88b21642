// The script host's links to the libraries above it, each with its default.
#include "script/script_links.h"

#include "foundation/formula.h"
#include "foundation/named_values.h"

float ScriptEmpireLink::evaluateFormula(const empire&, const Formula& formula) const
{
    NamedValues none; // no empire values to read: the formula sees its constants only
    return calculateFormula(&formula, none);
}

namespace {
// The defaults live as long as the process.
ScriptEmpireLink noEmpires;
ScriptUniverseLink noUniverse;
ScriptSnapshotLink noSnapshotTypes;
ScriptAudioLink noAudio;
ScriptGuiLink noGui;
ScriptControlsLink noControls;
ScriptNetworkLink singlePlayer;
} // namespace

UpwardLink<ScriptEmpireLink> scriptEmpireLink("scriptEmpireLink", "empire", noEmpires);
UpwardLink<ScriptUniverseLink> scriptUniverseLink("scriptUniverseLink", "universe", noUniverse);
UpwardLink<ScriptSnapshotLink> scriptSnapshotLink("scriptSnapshotLink", "script_universe", noSnapshotTypes);
UpwardLink<ScriptAudioLink> scriptAudioLink("scriptAudioLink", "audio", noAudio);
UpwardLink<ScriptGuiLink> scriptGuiLink("scriptGuiLink", "gui", noGui);
UpwardLink<ScriptControlsLink> scriptControlsLink("scriptControlsLink", "controls", noControls);
UpwardLink<ScriptNetworkLink> scriptNetworkLink("scriptNetworkLink", "net", singlePlayer);
