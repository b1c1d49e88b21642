// The client engine's part of the utility script interface.
#pragma once

namespace AngelScript {
class asIScriptEngine;
}

// Chat, music, keys, mouse, rich-text links, the played empire and the modifier-key flags.
void registerClientUtilityScript(AngelScript::asIScriptEngine* engine);
