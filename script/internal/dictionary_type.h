// The part of the dictionary registration that the direct and the generic forms share.
#pragma once

namespace AngelScript {
class asIScriptEngine;
}

// Registers the type "dictionary" and its factory; the factory is generic in both forms, as it needs the type.
void registerDictionaryType(AngelScript::asIScriptEngine* engine);
