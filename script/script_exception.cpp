// Script exceptions raised by native functions.
#include "script/script_exception.h"

#include <angelscript.h>

#include <exception>
#include <new>
#include <stdexcept>

void setScriptException(const char* text)
{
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
