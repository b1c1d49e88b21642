// The texts of the script-interface reference: types, links, function lines, page names and HTML escaping.
#include "script/internal/api_docs.h"

#include "foundation/xml_files.h"

using namespace AngelScript;

namespace {

// The type behind a type id when it is one a reader can open a page for: a registered value or reference type
// (or a template instance, which shares its template's page). Funcdefs, template subtypes and primitives have
// no page.
const asITypeInfo* pagedObjectType(const asIScriptEngine* engine, int typeId)
{
    // Primitives and enums carry none of the object bits in their ids, so they leave here and are
    // shown as plain text.
    if (!(typeId & asTYPEID_MASK_OBJECT))
        return nullptr;
    const asITypeInfo* type = engine->GetTypeInfoById(typeId);
    if (!type)
        return nullptr;
    const asDWORD flags = type->GetFlags();
    // This test has to come before the next one: funcdefs and script classes can also carry the
    // reference flag and would otherwise pass as registered types.
    if (flags & (asOBJ_FUNCDEF | asOBJ_TEMPLATE_SUBTYPE | asOBJ_SCRIPT_OBJECT))
        return nullptr;
    return (flags & (asOBJ_REF | asOBJ_VALUE)) ? type : nullptr;
}

// A template instance's page is its template's: the engine lists the template, not each instance.
const asITypeInfo* pageOwner(const asIScriptEngine* engine, const asITypeInfo* type)
{
    // An ordinary type, or a template without subtypes, owns its page and needs no search.
    if (!(type->GetFlags() & asOBJ_TEMPLATE) || type->GetSubTypeCount() == 0)
        return type;
    const asUINT count = engine->GetObjectTypeCount();
    for (asUINT i = 0; i < count; ++i) {
        const asITypeInfo* listed = engine->GetObjectTypeByIndex(i);
        // Instances keep the template's bare name, so array<int> and array<string> both match the
        // listed "array". Wrapping one side in string_view makes this compare characters, not
        // pointers.
        if (listed && std::string_view(listed->GetName()) == type->GetName() &&
            std::string_view(listed->GetNamespace()) == type->GetNamespace())
            return listed;
    }
    return type;
}

const char* referenceSuffix(asDWORD modifiers)
{
    // The mask keeps just the two reference bits, so other modifiers such as const do not upset
    // the switch. With both bits set the parameter is "&"; with neither it is passed by value.
    switch (modifiers & asTM_INOUTREF) {
    case asTM_INREF: return "& in";
    case asTM_OUTREF: return "& out";
    case asTM_INOUTREF: return "&";
    default: return "";
    }
}

std::string qualifiedName(const char* nameSpace, const char* name)
{
    std::string text = nameSpace && *nameSpace ? std::string(nameSpace) + "::" : std::string();
    return text + (name ? name : "");
}

}

std::string htmlEscape(std::string_view text)
{
    return escapeMarkupText(text);
}

// Turns a type into a file name: kind "class" and type "gui::Button" give "class.gui.Button.html".
// Links and files both rely on this result, so the same type must give the same name each time.
std::string apiPageName(std::string_view kind, const asITypeInfo* type)
{
    std::string name = qualifiedName(type->GetNamespace(), type->GetName());
    std::string safe;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            safe += '.';
            // Steps over the second colon, so that "::" becomes one dot. A lone colon falls to the
            // other branch and becomes an underscore.
            ++i;
        } else {
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
            safe += plain ? c : '_';
        }
    }
    return std::string(kind) + "." + safe + ".html";
}

std::string apiTypeLink(const asIScriptEngine* engine, int typeId)
{
    const asITypeInfo* type = pagedObjectType(engine, typeId);
    // The handle bits are taken off so that the link reads "Empire", not "Empire@"; formatApiType
    // puts "const" and "@" around the link itself.
    const int plainId = typeId & ~(asTYPEID_OBJHANDLE | asTYPEID_HANDLETOCONST);
    const char* declaration = engine->GetTypeDeclaration(plainId, true);
    const std::string shown = htmlEscape(declaration ? declaration : "?");
    if (!type)
        return shown;
    return "<a class='type' href='" + apiPageName("class", pageOwner(engine, type)) + "'>" + shown + "</a>";
}

std::string formatApiType(const asIScriptEngine* engine, int typeId, asDWORD modifiers)
{
    std::string text;
    if (pagedObjectType(engine, typeId)) {
        // Only a handle to const is marked here: with both bits set, Empire gives "const ", the
        // link, then "@".
        if ((typeId & asTYPEID_OBJHANDLE) && (typeId & asTYPEID_HANDLETOCONST))
            text += "const ";
        text += apiTypeLink(engine, typeId);
        if (typeId & asTYPEID_OBJHANDLE)
            text += "@";
    } else if (typeId < 0) {
        text += "?"; // a parameter of any type ("?&in"): the engine has no declaration for its id
    } else {
        const char* declaration = engine->GetTypeDeclaration(typeId, true);
        text += htmlEscape(declaration ? declaration : "?");
    }
    // The suffix follows every branch, so an any-type parameter passed in reads "?& in".
    return text + referenceSuffix(modifiers);
}

std::string formatApiFunction(const asIScriptEngine* engine, const asIScriptFunction* function)
{
    asDWORD returnFlags = 0;
    const int returnType = function->GetReturnTypeId(&returnFlags);
    std::string line = "<li class='method'>" + formatApiType(engine, returnType, returnFlags) + " ";
    // A method stands on its class's page and needs its bare name; a global function has no object
    // type and is shown with its namespace.
    line += htmlEscape(function->GetObjectType() ? function->GetName()
                                                 : qualifiedName(function->GetNamespace(), function->GetName()));
    line += "(";
    const asUINT count = function->GetParamCount();
    for (asUINT i = 0; i < count; ++i) {
        int typeId = 0;
        asDWORD flags = 0;
        // The parameter's name and default value are not asked for, so the line shows types alone.
        function->GetParam(i, &typeId, &flags);
        if (i)
            line += ", ";
        line += formatApiType(engine, typeId, flags);
    }
    line += ")";
    if (function->IsReadOnly())
        line += " const";
    return line + "</li>";
}
