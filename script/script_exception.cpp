// Script exceptions raised by native functions.
#include "script/script_exception.h"

#include <angelscript.h>

#include <exception>
#include <new>
#include <stdexcept>

#include "foundation/log.h"
#include "script/registration.h"

void setScriptException(const char* text)
{
    // Only tests bracket direct calls: a native marked direct that raises would lose its exception.
    if (insideDirectNativeCall()) {
        countDirectNativeFault();
        logError("A native marked direct raised \"%s\"\n", text);
    }
    if (AngelScript::asIScriptContext* ctx = AngelScript::asGetActiveContext())
        ctx->SetException(text);
}

void reportNativeException() noexcept
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        setScriptException("Out of memory");
    } catch (const std::length_error&) {
        setScriptException("Out of memory"); // a text or container past its largest size
    } catch (...) {
        setScriptException("Native function failed");
    }
}
