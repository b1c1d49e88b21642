// Script exceptions raised by native functions, and the guard that keeps C++ exceptions out of the script engine.
#pragma once

// Sets a script exception with the fixed text on the calling thread's active context; the script stops with it
// when the native returns. Nothing happens when no script is running (a native called from native code).
void setScriptException(const char* text);

// Call only inside a catch block: turns the exception in flight into a script exception with a fixed text ("Out of
// memory" for a failed allocation or an oversized container, "Native function failed" for anything else).
void reportNativeException() noexcept;

// Runs a native's body. A C++ exception must not unwind through the engine's call frames, so it becomes a script
// exception and the native returns `fallback`.
template <class Result, class Body>
Result guardNative(Result fallback, Body&& body) noexcept
{
    try {
        return body();
    } catch (...) {
        reportNativeException();
        return fallback;
    }
}

template <class Body>
void guardNative(Body&& body) noexcept
{
    try {
        body();
    } catch (...) {
        reportNativeException();
    }
}
