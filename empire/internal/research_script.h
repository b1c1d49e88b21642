// The parts of the research script interface, registered by registerResearchTypes.
#pragma once

namespace AngelScript {
class asIScriptEngine;
}

// The members of WebItemDesc and WebItem (the client's link ends only once paid) and the technology lookups.
void registerResearchItemTypes(AngelScript::asIScriptEngine* engine, bool server);
// The members of ResearchWeb.
void registerResearchWebType(AngelScript::asIScriptEngine* engine, bool server);
