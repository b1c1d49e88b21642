// The pages of the script-interface reference, one engine at a time.
#include "script/internal/api_docs.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "foundation/log.h"

using namespace AngelScript;

namespace {

// Every page is one line of HTML; the head names the encoding so that a browser shows UTF-8 names as written.
std::string pageStart(const std::string& title)
{
    // The title goes in as it stands, so callers pass either a literal or text already escaped, as
    // nameOf gives it.
    return "<!DOCTYPE html><html><head><meta charset='utf-8'><title>" + title + "</title></head><body>";
}

// Closes what pageStart opened; each page builder ends its text with it.
const char* const pageEnd = "</body></html>";

// Writes one page; a page that cannot be created is logged and counted, and the caller goes on.
bool writePage(const std::string& folder, const std::string& name, const std::string& body, int& skipped)
{
    // The folder must exist by now: an ofstream creates the file but not its directories.
    // Truncating drops the rest of a longer page from an earlier run.
    const std::string path = folder + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        out << body;
    // The flush pushes buffered text out while the result can still be checked. Without it a write
    // error such as a full disk would show only when the stream closes, and the page would count
    // as written.
    if (out && out.flush())
        return true;
    logError("Unable to write script API page \"%s\"\n", path.c_str());
    ++skipped;
    return false;
}

// The type's qualified name, already escaped, for titles, headings and links; escaping it again
// would spoil names that hold markup characters.
std::string nameOf(const asITypeInfo* type)
{
    // A null namespace becomes empty text here, because building a std::string from a null pointer
    // is undefined.
    const std::string nameSpace = type->GetNamespace() ? type->GetNamespace() : "";
    return htmlEscape((nameSpace.empty() ? "" : nameSpace + "::") + type->GetName());
}

std::string globalPropertyItems(const asIScriptEngine* engine)
{
    std::string items;
    const asUINT count = engine->GetGlobalPropertyCount();
    for (asUINT i = 0; i < count; ++i) {
        const char* name = nullptr;
        const char* nameSpace = nullptr;
        int typeId = 0;
        // On a negative result the name may still be null, and appending it below would be
        // undefined, so the entry is passed over.
        if (engine->GetGlobalPropertyByIndex(i, &name, &nameSpace, &typeId) < 0)
            continue;
        const std::string qualified = (nameSpace && *nameSpace ? std::string(nameSpace) + "::" : "") + name;
        // Modifiers of 0 mean no reference suffix. The type comes back as finished HTML with its
        // link, so only the name is escaped here.
        items += "<li>" + formatApiType(engine, typeId, 0) + " " + htmlEscape(qualified) + "</li>";
    }
    return items;
}

// Unlike the property list this adds no list tags or escaping, since formatApiFunction returns a
// whole escaped list item.
std::string globalFunctionItems(const asIScriptEngine* engine)
{
    std::string items;
    const asUINT count = engine->GetGlobalFunctionCount();
    for (asUINT i = 0; i < count; ++i)
        if (const asIScriptFunction* function = engine->GetGlobalFunctionByIndex(i))
            items += formatApiFunction(engine, function);
    return items;
}

// Funcdefs and typedefs are listed by the declaration the engine gives them.
std::string funcdefItems(const asIScriptEngine* engine)
{
    std::string items;
    const asUINT count = engine->GetFuncdefCount();
    for (asUINT i = 0; i < count; ++i) {
        const asITypeInfo* funcdef = engine->GetFuncdefByIndex(i);
        const asIScriptFunction* signature = funcdef ? funcdef->GetFuncdefSignature() : nullptr;
        // The three flags ask for the object name and the namespace but not the parameter names.
        if (signature)
            items += "<li>funcdef " + htmlEscape(signature->GetDeclaration(true, true, false)) + "</li>";
    }
    return items;
}

std::string typedefItems(const asIScriptEngine* engine)
{
    std::string items;
    const asUINT count = engine->GetTypedefCount();
    for (asUINT i = 0; i < count; ++i) {
        const asITypeInfo* type = engine->GetTypedefByIndex(i);
        if (!type)
            continue;
        // The typedef's own id would only give its name back; GetTypedefTypeId leads to the type
        // it stands for. A double registered as "real" is listed as "typedef double real".
        const char* aliased = engine->GetTypeDeclaration(type->GetTypedefTypeId(), true);
        items += "<li>typedef " + htmlEscape(aliased ? aliased : "?") + " " + nameOf(type) + "</li>";
    }
    return items;
}

// Gathers what belongs to no single type. The four helpers return ready list items, which may be
// empty and then leave an empty list under the heading.
std::string globalPage(const asIScriptEngine* engine)
{
    return pageStart("Global") + "<h1>Global</h1><p><a href='index.html'>Index</a></p>" +
           "<h2>Global Properties</h2><ul>" + globalPropertyItems(engine) + "</ul>" +
           "<h2>Global Functions</h2><ul>" + globalFunctionItems(engine) + "</ul>" +
           "<h2>Funcdefs</h2><ul>" + funcdefItems(engine) + "</ul>" +
           "<h2>Typedefs</h2><ul>" + typedefItems(engine) + "</ul>" + pageEnd;
}

// Needs no engine, unlike classPage: value names are plain text with no types to link.
std::string enumPage(const asITypeInfo* type)
{
    std::string page = pageStart(nameOf(type)) + "<h1>" + nameOf(type) + "</h1><p><a href='index.html'>Index</a></p><ul>";
    const asUINT count = type->GetEnumValueCount();
    for (asUINT i = 0; i < count; ++i) {
        int value = 0;
        if (const char* name = type->GetEnumValueByIndex(i, &value))
            page += "<li>" + htmlEscape(name) + "</li>";
    }
    return page + "</ul>" + pageEnd;
}

// Properties are listed by the engine's declaration text, escaped here and without links; methods
// go through formatApiFunction, which links their types.
std::string classPage(const asIScriptEngine* engine, const asITypeInfo* type)
{
    std::string page = pageStart(nameOf(type)) + "<h1>" + nameOf(type) + "</h1><p><a href='index.html'>Index</a></p>";
    page += "<h2>Properties</h2><ul>";
    for (asUINT i = 0; i < type->GetPropertyCount(); ++i)
        if (const char* declaration = type->GetPropertyDeclaration(i, true))
            page += "<li>" + htmlEscape(declaration) + "</li>";
    page += "</ul><h2>Methods</h2><ul>";
    for (asUINT i = 0; i < type->GetMethodCount(); ++i)
        if (const asIScriptFunction* method = type->GetMethodByIndex(i, true))
            page += formatApiFunction(engine, method);
    return page + "</ul>" + pageEnd;
}

// The page name needs no escaping inside the quoted attribute: apiPageName leaves only letters,
// digits, underscores and dots in it.
std::string indexEntry(const std::string& page, const asITypeInfo* type)
{
    return "<li><a href='" + page + "'>" + nameOf(type) + "</a></li>";
}

}

// Returns how many pages could not be written, so 0 means the whole reference is there. One failed
// page does not stop the others.
int writeApiDocs(const std::string& folder, const asIScriptEngine* engine)
{
    // Passing an error code keeps create_directories from throwing. The code is not looked at,
    // because a folder that could not be made shows up as pages that fail to open, each logged and
    // counted.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    int skipped = 0;
    writePage(folder, "global.html", globalPage(engine), skipped);

    // The index text grows while the type pages are written and is itself written last, once both
    // lists are complete.
    std::string index = pageStart("Quorvane API") +
                        "<h1>Quorvane API</h1><ul><li><a href='global.html'>Global</a></li></ul>"
                        "<h2>Enumerations</h2><ul>";
    for (asUINT i = 0; i < engine->GetEnumCount(); ++i) {
        const asITypeInfo* type = engine->GetEnumByIndex(i);
        // One name serves both the link and the file, so the two cannot drift apart.
        const std::string page = apiPageName("enum", type);
        index += indexEntry(page, type);
        writePage(folder, page, enumPage(type), skipped);
    }
    index += "</ul><h2>Classes</h2><ul>";
    for (asUINT i = 0; i < engine->GetObjectTypeCount(); ++i) {
        const asITypeInfo* type = engine->GetObjectTypeByIndex(i);
        // The kind must stay "class", as apiTypeLink builds its links with the same word; changing
        // one alone would break the links between pages.
        const std::string page = apiPageName("class", type);
        index += indexEntry(page, type);
        writePage(folder, page, classPage(engine, type), skipped);
    }
    writePage(folder, "index.html", index + "</ul>" + pageEnd, skipped);
    return skipped;
}
