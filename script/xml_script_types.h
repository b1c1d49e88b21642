// The script XML interface: XMLReader, XMLWriter, XMLList and XMLDelete over the script-data folders.
#pragma once
#include <memory>
#include <string>

#include "script/script_data_files.h"

namespace AngelScript {
class asIScriptEngine;
}
namespace irr::io {
class IFileSystem;
}

// Registers the enumeration XML_Node, the three types and XMLDelete on one engine, whose scripts use the
// folders of `side`. Needs the string type registered first.
void registerXmlScriptTypes(AngelScript::asIScriptEngine* engine, ScriptSide side);

// The file system the readers are made with (the engine device's); set before scripts open readers. Without
// one, every reader is a null handle.
void setScriptXmlFileSystem(irr::io::IFileSystem* fileSystem);

// The script types over memory, for module data in save files. Each returns a new object with one reference,
// which the caller hands to a script (an "XMLWriter@" or "XMLReader@" argument) or releases.
// A writer appends its UTF-8 text to `sink`, which it shares, so a writer a script keeps never outlives it.
void* openXmlWriterToText(std::shared_ptr<std::string> sink);
// A reader over the bytes (UTF-8 or UTF-16); null without a file system.
void* openXmlReaderOnText(std::string bytes);
