// An empire's script AI: attaching it through its class's factory, its hooks, and its saved identity and state.
#include <angelscript.h>

#include <string>

#include "empire/diplomacy/internal/diplomacy_types.h"
#include "empire/empire.h"
#include "empire/internal/empire_ai_calls.h"
#include "foundation/log.h"
#include "foundation/save_encodings.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_runs.h"
#include "script/script_state.h"
#include "script/script_string.h"

using namespace AngelScript;

namespace {

// The class's factory "C@ C(<arguments>)", or null.
asIScriptFunction* factoryOf(asITypeInfo& type, const char* arguments)
{
    // The declaration is built from the class name: for a class "Bot" and "(Empire@)" it asks for
    // "Bot@ Bot(Empire@)". The match is on the whole signature, so a constructor with other
    // parameters is not found.
    const std::string name = type.GetName();
    return type.GetFactoryByDecl((name + "@ " + name + arguments).c_str());
}

// Runs the factory on a context of its own (the caller may itself be a running script); the new object with a
// reference for the caller, or null when the factory failed or gave none.
asIScriptObject* construct(asIScriptFunction* factory, empire& e, void* xmlReader)
{
    // Every path after this point must reach releaseScriptContext, which is why a failed Prepare
    // or run falls through rather than returning.
    asIScriptContext* context = takeServerContext();
    if (!context)
        return nullptr;
    asIScriptObject* made = nullptr;
    if (context->Prepare(factory) >= 0) {
        context->SetArgObject(0, &e);
        // Only the factory taking two parameters has an argument 1. chooseFactory nulls the reader
        // when it falls back to the plain factory, so the two stay in step.
        if (xmlReader)
            passBorrowedObject(context, 1, xmlReader);
        // A run that ended in an exception, an abort or a suspension has no finished object to
        // hand over, so the result stays null.
        if (runScript(context) == asEXECUTION_FINISHED)
            made = static_cast<asIScriptObject*>(context->GetReturnObject());
        // The context owns its return object and drops it when it is reused or released. The extra
        // reference has to be taken before the context goes back, or the caller would get a dead
        // pointer.
        if (made)
            made->AddRef();
    }
    releaseScriptContext(context);
    return made;
}

// The factory to use: with the reader when one is given and the class has that factory, else the plain one.
asIScriptFunction* chooseFactory(asITypeInfo& type, void*& xmlReader)
{
    if (xmlReader) {
        if (asIScriptFunction* restoring = factoryOf(type, "(Empire@, XMLReader@)"))
            return restoring;
        logError("No matching factory function %s(Empire@,XMLReader@)\n", type.GetName());
        // The reader is passed by reference so that clearing it here also reaches attachAI, which
        // then calls construct without a second argument.
        xmlReader = nullptr;
    }
    asIScriptFunction* plain = factoryOf(type, "(Empire@)");
    if (!plain)
        logError("No matching factory function %s(Empire@)\n", type.GetName());
    return plain;
}

asIScriptFunction* methodOf(asIScriptObject* object, const char* declaration)
{
    return object->GetObjectType()->GetMethodByDecl(declaration);
}

// A method of the AI object with the empire as its first argument; `more` sets the rest.
template <class SetArguments>
void callAI(empire& e, asIScriptFunction* method, const SetArguments& more)
{
    // Covers both an empire without an AI and a class that lacks this method. The callers
    // therefore pass their cached pointer on without testing it.
    if (!method || !e.aiObject)
        return;
    HookCall call(method);
    if (!call)
        return;
    call->SetObject(e.aiObject);
    call->SetArgObject(0, &e);
    more(call.get());
    call.execute();
}

} // namespace

// Checks run from module to class to factory, and each failure leaves the empire without an AI. A
// missing method is only logged: the object stays attached and callAI skips that call.
void empire::attachAI(const std::string& moduleName, const std::string& className, void* xmlReader)
{
    if (aiObject) {
        logError("Empire already has an AI\n");
        return;
    }
    // The flag makes an unknown name give null instead of creating an empty module.
    asIScriptModule* module = scriptState.serverEngine ? scriptState.serverEngine->GetModule(moduleName.c_str(), asGM_ONLY_IF_EXISTS) : nullptr;
    if (!module) {
        logError("Module '%s' doesn't exist when registering empire AI\n", moduleName.c_str());
        return;
    }
    asITypeInfo* type = module->GetTypeInfoByDecl(className.c_str());
    // Only classes written in script pass; a type registered by the application is refused.
    if (!type || !(type->GetFlags() & asOBJ_SCRIPT_OBJECT)) {
        logError("Empire AI: Invalid object type '%s'\n", className.c_str());
        return;
    }
    asIScriptFunction* factory = chooseFactory(*type, xmlReader);
    // aiObject is set only once construct returns, so the hooks stay silent for this empire while
    // the script constructor is still running.
    if (!factory || !(aiObject = construct(factory, *this, xmlReader)))
        return;
    aiTickFunction = methodOf(aiObject, "void tick(Empire@,float)");
    if (!aiTickFunction)
        logError("Empire AI: No %s::tick(Empire@,float)\n", className.c_str());
    aiDiplomacyFunction = methodOf(aiObject, "void onDiplomaticMessage(Empire@,Empire@,DiploMsg@)");
    if (!aiDiplomacyFunction)
        logError("Empire AI: No %s::onDiplomaticMessage(Empire@,Empire@,DiploMsg@)\n", className.c_str());
    // This method is optional, so its absence is not logged.
    aiDebugFunction = methodOf(aiObject, "void onDebugMessage(Empire@,string@,string@,string@)");
}

// Gives back the reference construct took. The method pointers are cleared with the object because
// they were looked up on its class and would not fit the next one. Without an AI this changes
// nothing.
void empire::releaseAI()
{
    if (aiObject)
        aiObject->Release();
    aiObject = nullptr;
    aiTickFunction = aiDiplomacyFunction = aiDebugFunction = nullptr;
}

void empire::tickAI(float seconds)
{
    callAI(*this, aiTickFunction, [seconds](asIScriptContext* context) { context->SetArgFloat(1, seconds); });
}

// The receiving empire is argument 0, set by callAI, so the sender and the message follow as 1 and
// 2, in the order of the declaration looked up in attachAI.
void offerToAI(empire& e, diplomacyMessage& message)
{
    callAI(e, e.aiDiplomacyFunction, [&message](asIScriptContext* context) {
        context->SetArgObject(1, message.from);
        context->SetArgObject(2, &message);
    });
}

void empire::sendAIDebugMessage(const std::wstring* text1, const std::wstring* text2, const std::wstring* text3)
{
    callAI(*this, aiDebugFunction, [&](asIScriptContext* context) {
        unsigned argument = 1;
        for (const std::wstring* text : {text1, text2, text3}) {
            // A null text reaches the script as a null handle and still uses up its argument
            // position, so the later texts keep their places.
            ScriptString* handle = text ? new ScriptString(*text) : nullptr;
            context->SetArgObject(argument++, handle); // the context takes its own reference
            if (handle)
                handle->release();
        }
    });
}

// Writes the module name, then the class name, which are the two names attachAI needs to find the
// class again. The script's own state goes to the XML writer, not to this stream. Without an AI
// nothing is written, not even empty names.
void empire::saveAIData(SaveFileWriter& out, void* xmlWriter) const
{
    if (!aiObject)
        return;
    asITypeInfo* type = aiObject->GetObjectType();
    // The module name is taken from the class's first factory, and from the type itself only when
    // that gives none.
    asIScriptFunction* factory = type->GetFactoryCount() ? type->GetFactoryByIndex(0) : nullptr;
    const char* moduleName = factory ? factory->GetModuleName() : nullptr;
    if (!moduleName && type->GetModule())
        moduleName = type->GetModule()->GetName();
    writeSaveStringNarrow(moduleName ? moduleName : "", out);
    writeSaveStringNarrow(type->GetName(), out);
    asIScriptFunction* save = xmlWriter ? type->GetMethodByDecl("void save(XMLWriter@)") : nullptr;
    // Both names are already written here, so a class without a save method still keeps its
    // identity.
    if (!save)
        return;
    HookCall call(save);
    if (!call)
        return;
    call->SetObject(aiObject);
    passBorrowedObject(call.get(), 0, xmlWriter);
    call.execute();
}

void releaseServerHandle(void* handle, const char* typeName)
{
    if (!handle || !scriptState.serverEngine)
        return;
    // The engine needs the type to know how to release the object, so a name it does not know
    // leaves the handle untouched.
    if (asITypeInfo* type = scriptState.serverEngine->GetTypeInfoByName(typeName))
        scriptState.serverEngine->ReleaseScriptObject(handle, type);
}
