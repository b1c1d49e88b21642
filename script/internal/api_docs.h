// The script-interface reference: HTML pages of everything an engine has registered, read back from the engine.
#pragma once
#include <string>
#include <string_view>

#include <angelscript.h>

// Writes the pages of one engine into `folder` (created with its parents when missing): "index.html" listing the
// enumerations and classes, "global.html" with the global properties, functions, funcdefs and typedefs, and one
// "enum.<name>.html" or "class.<name>.html" per enumeration and registered object type. Everything comes from the
// engine's own tables, so the pages stay complete as more is registered. A page that cannot be created is skipped
// and logged; the others are still written. Returns the number of pages skipped. Call it while no thread
// registers anything on the engine.
int writeApiDocs(const std::string& folder, const AngelScript::asIScriptEngine* engine);

// The text of a type in a declaration: a link to the page of a registered object type (with "const " before it
// for a handle to const, "@" after it for a handle), the engine's declaration for anything else, then "& in",
// "& out" or "&" for an input, output or in-out reference. `modifiers` are the asETypeModifiers of a parameter or
// return value.
std::string formatApiType(const AngelScript::asIScriptEngine* engine, int typeId, AngelScript::asDWORD modifiers);

// "<a class='type' href='class.<page>.html'><shown></a>", where <shown> is the type's declaration (a template
// instance such as array<int> links to its template's page).
std::string apiTypeLink(const AngelScript::asIScriptEngine* engine, int typeId);

// One function line: "<li class='method'>", return type, name, "(", parameter types separated by ", ", ")",
// " const" for a read-only method, "</li>". Parameter names are left out.
std::string formatApiFunction(const AngelScript::asIScriptEngine* engine,
                              const AngelScript::asIScriptFunction* function);

// The file name of an enumeration's ("enum") or a class's ("class") page: "<kind>.<name>.html", where a name in
// a namespace is written "ns.name" and any character other than a letter, a digit or '_' becomes '_'.
std::string apiPageName(std::string_view kind, const AngelScript::asITypeInfo* type);

// The text with &, <, >, " and ' written as character entities (escapeMarkupText).
std::string htmlEscape(std::string_view text);
