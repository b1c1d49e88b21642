// The Effects files ("Game Data/Effects/"): effect definitions with their values and event bindings.
#pragma once
#include <string>

class effect_generic;
struct effect_call;

// Reads one file and registers its effects; every problem is one log line and costs only its line. Loader thread,
// after the server scripts are built (script bindings look their functions up).
void loadEffectsFile(const std::string& path);

// Binds one event's text (a native with optional template arguments, or "module::function") to `call`; the
// script declaration takes the effect's values declared so far.
void parseEffectFunction(const char* file, int line, effect_call& call, const effect_generic& effect,
                         const std::wstring& text);
// OnOwnerChange takes script functions only.
void parseOwnerChangeFunction(const char* file, int line, effect_generic& effect, const std::wstring& text);
