// The Sub Systems file reader's state for one file, shared by its key handlers and list parsers.
#pragma once
#include <string>

class SubSystemDef;
struct effect_forms;
struct effector_forms;

// What a following line without ':' continues.
enum SubSysListState : int {
    SLS_None = 0,            // nothing: such a line is invalid (S006)
    SLS_EffectValues = 1,    // values of the current effect
    SLS_EffectorValues = 2,  // values of the current effector (from Provides)
    SLS_TriggerValues = 3,   // values of the current triggerable effector
    SLS_Costs = 4,
    SLS_Alters = 5,
    SLS_Requirements = 7,
    SLS_Consumption = 8,
    SLS_Hints = 9,
    SLS_Skip = 10, // such lines are ignored silently
};

// Loader thread only; one per file.
struct SubSystemsReader {
    const char* file = "";
    int line = 0;
    SubSystemDef* current = nullptr;       // null until a System line succeeds
    effect_forms* effect = nullptr;        // the latest Provides of an effect; null after a System line
    effector_forms* effector = nullptr;    // the latest Provides or Triggerable of an effector
    bool tickRateGiven = false;            // in this block
    int state = SLS_None;
    std::wstring key, value;               // the line in hand

    // A coded error: "<file>(<line>) error S<code>: " and the text.
    void coded(int code, const char* format, ...) const __attribute__((format(printf, 3, 4)));
};

// The keyword handlers: false when the key is no keyword (it then declares a value).
bool runSubSystemKeyword(SubSystemsReader& r);

// The list parsers: each reads the items of `text` into its list and returns whether the text ends with ',' (the
// list goes on in the next line).
bool readCostItems(SubSystemsReader& r, const std::wstring& text);
bool readHintItems(SubSystemsReader& r, const std::wstring& text);
bool readRequirementItems(SubSystemsReader& r, const std::wstring& text);
bool readConsumptionItems(SubSystemsReader& r, const std::wstring& text);
bool readAlterItems(SubSystemsReader& r, const std::wstring& text);
bool readEffectValues(SubSystemsReader& r, const std::wstring& text);
bool readEffectorValues(SubSystemsReader& r, const std::wstring& text);

// "Provides" and "Triggerable".
void readProvides(SubSystemsReader& r);
void readTriggerable(SubSystemsReader& r);
