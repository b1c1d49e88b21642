// The declarations of the universe interface on each engine, compared with the table below: a declaration that
// goes missing, moves to the wrong engine, or an enumeration value that changes its number or place fails here.
// Later registrars may add members to these types, so declarations beyond the table are not errors.
#include <gtest/gtest.h>

#include <angelscript.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "script/api_docs.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "tests/script_universe/interface_table.h"
#include "tests/script_universe/universe_scripts_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"

using namespace AngelScript;

namespace qvtest {
namespace {

std::string flagsOf(const asITypeInfo* type)
{
    const asDWORD flags = type->GetFlags();
    std::string text = (flags & asOBJ_REF) ? "ref" : "value";
    if (flags & asOBJ_NOCOUNT)
        text += " nocount";
    if (flags & asOBJ_SCOPED)
        text += " scoped";
    if (flags & asOBJ_POD)
        text += " pod";
    return text;
}

void addObjectType(std::set<std::string>& lines, const asITypeInfo* type)
{
    const std::string name = type->GetName();
    lines.insert("type " + name + " " + flagsOf(type));
    for (asUINT i = 0; i < type->GetPropertyCount(); ++i)
        lines.insert(name + ": " + type->GetPropertyDeclaration(i, false));
    for (asUINT i = 0; i < type->GetMethodCount(); ++i)
        lines.insert(name + ": " + type->GetMethodByIndex(i)->GetDeclaration(false, false, false));
    for (asUINT i = 0; i < type->GetFactoryCount(); ++i)
        lines.insert(name + ": factory " + type->GetFactoryByIndex(i)->GetDeclaration(false, false, false));
    for (asUINT i = 0; i < type->GetBehaviourCount(); ++i) {
        asEBehaviours kind;
        const asIScriptFunction* behaviour = type->GetBehaviourByIndex(i, &kind);
        if (kind == asBEHAVE_CONSTRUCT)
            lines.insert(name + ": construct " + behaviour->GetDeclaration(false, false, false));
    }
}

// One line per enumeration with every value in registration order.
void addEnum(std::set<std::string>& lines, const asITypeInfo* type)
{
    std::string line = std::string("enum ") + type->GetName() + ":";
    for (asUINT i = 0; i < type->GetEnumValueCount(); ++i) {
        int value = 0;
        const char* name = type->GetEnumValueByIndex(i, &value);
        line += std::string(" ") + name + "=" + std::to_string(value);
    }
    lines.insert(line);
}

// Everything the engine has registered, in the table's form.
std::set<std::string> declarationsOf(const asIScriptEngine* engine)
{
    std::set<std::string> lines;
    for (asUINT i = 0; i < engine->GetObjectTypeCount(); ++i)
        addObjectType(lines, engine->GetObjectTypeByIndex(i));
    for (asUINT i = 0; i < engine->GetEnumCount(); ++i)
        addEnum(lines, engine->GetEnumByIndex(i));
    for (asUINT i = 0; i < engine->GetGlobalFunctionCount(); ++i)
        lines.insert("global: " + std::string(engine->GetGlobalFunctionByIndex(i)->GetDeclaration(false, false, false)));
    for (asUINT i = 0; i < engine->GetGlobalPropertyCount(); ++i) {
        const char* name = nullptr;
        int typeId = 0;
        bool isConst = false;
        engine->GetGlobalPropertyByIndex(i, &name, nullptr, &typeId, &isConst);
        lines.insert("global: " + std::string(isConst ? "const " : "") + engine->GetTypeDeclaration(typeId) + " " + name);
    }
    return lines;
}

using InterfaceTable = UniverseScripts;

TEST_F(InterfaceTable, EveryDeclarationIsOnExactlyTheEnginesTheTableNames)
{
    const std::set<std::string> server = declarationsOf(scriptState.serverEngine);
    const std::set<std::string> client = declarationsOf(scriptState.clientEngine);
    for (const InterfaceRow& row : universeInterfaceTable()) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(server.count(row.text) == 1, row.on != Engines::client) << "on the server engine";
        EXPECT_EQ(client.count(row.text) == 1, row.on != Engines::server) << "on the client engine";
    }
}

// What a reference page must hold for one row of the table: the type in the index, each enumeration value on the
// enumeration's page, a member by its name on its type's page (behaviours have no entries there), a global on the
// global page.
void expectOnPages(const std::filesystem::path& pages, const std::string& text)
{
    const auto page = [&](const std::string& file) { return readFileBytes(pages / file); };
    const auto nameBefore = [](const std::string& head) { return head.substr(head.find_last_of(' ') + 1); };
    if (text.rfind("type ", 0) == 0) {
        EXPECT_NE(page("index.html").find(">" + text.substr(5, text.find(' ', 5) - 5) + "</a>"), std::string::npos);
    } else if (text.rfind("enum ", 0) == 0) {
        const size_t colon = text.find(':');
        const std::string values = page("enum." + text.substr(5, colon - 5) + ".html");
        std::istringstream entries(text.substr(colon + 1));
        for (std::string entry; entries >> entry;)
            EXPECT_NE(values.find("<li>" + entry.substr(0, entry.find('=')) + "</li>"), std::string::npos) << entry;
    } else if (text.rfind("global: ", 0) == 0) {
        EXPECT_NE(page("global.html").find(nameBefore(text.substr(0, text.find('(')))), std::string::npos);
    } else {
        const size_t colon = text.find(": ");
        const std::string member = text.substr(colon + 2);
        if (member.rfind("factory ", 0) == 0 || member.rfind("construct ", 0) == 0)
            return;
        const bool method = member.find('(') != std::string::npos;
        const std::string name = nameBefore(member.substr(0, member.find('(')));
        const std::string members = page("class." + text.substr(0, colon) + ".html");
        EXPECT_NE(members.find(method ? " " + name + "(" : " " + name + "</li>"), std::string::npos);
    }
}

// The reference pages that "-dump_api" writes are read from the same engine tables: each row of the table is on
// the pages of the engines that have it.
TEST_F(InterfaceTable, TheReferencePagesListTheTablesTypesAndMembers)
{
    TempHome folder;
    for (const bool isServer : {true, false}) {
        SCOPED_TRACE(isServer ? "server" : "client");
        const std::filesystem::path pages = folder.path() / (isServer ? "server" : "client");
        ASSERT_EQ(writeApiDocs(pages.string(), isServer ? scriptState.serverEngine : scriptState.clientEngine), 0);
        for (const InterfaceRow& row : universeInterfaceTable()) {
            SCOPED_TRACE(row.text);
            if (row.on != (isServer ? Engines::client : Engines::server))
                expectOnPages(pages, row.text);
        }
    }
}

} // namespace
} // namespace qvtest
