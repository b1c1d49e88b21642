// The script XML interface: XMLReader, XMLWriter, XMLList and XMLDelete over the script-data folders.
#pragma once
#include <memory>
#include <string>

#include "script/internal/script_data_files.h"

namespace AngelScript {
class asIScriptEngine;
}

// The engine set-up's registrar: the types on both engines (serverEngine with the server's folders, clientEngine
// with the client's), and the module data streams over them.
void registerXmlScriptApi();

// Registers the enumeration XML_Node, the three types and XMLDelete on one engine, whose scripts use the
// folders of `side`. Needs the string type registered first.
void registerXmlScriptTypes(AngelScript::asIScriptEngine* engine, ScriptSide side);

// The script types over memory, for module data in save files. Each returns a new object with one reference,
// which the caller hands to a script (an "XMLWriter@" or "XMLReader@" argument) or releases.
// A writer appends its UTF-8 text to `sink`, which it shares, so a writer a script keeps never outlives it.
void* openXmlWriterToText(std::shared_ptr<std::string> sink);
// A reader over the bytes (UTF-8 or UTF-16).
void* openXmlReaderOnText(std::string bytes);
