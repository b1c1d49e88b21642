// The registries of native effect functions that the Effects file names: plain ones and templated ones with their
// argument checkers. Complete before the first lookup, never changed afterwards, so any thread may read them.
#pragma once
#include <vector>

#include "design/effects/effect.h"
#include "design/effects/internal/template_rule.h"
#include "foundation/named_registry.h"

struct FuncEntry {
    EffectFunction function = nullptr;
};

struct TemplateFuncEntry {
    TemplateEffectFunction function = nullptr;
    TemplateRule rule{};
    // Changes only the event's object (the effect's source), never its target.
    bool onSource = false;

    // The checker run at binding: logs what is wrong with the arguments; false refuses the binding.
    bool check(const char* name, const std::vector<templateArg>& args, const char* file, int line) const;
};

// Both in name order (exact, case-sensitive comparison of code units).
const NamedRegistry<FuncEntry>& effectFunctions();
const NamedRegistry<TemplateFuncEntry>& effectTemplateFunctions();

// The plain entry of that name, or null; the same for the templated registry.
const FuncEntry* findEffectFunction(const std::wstring& name);
const TemplateFuncEntry* findEffectTemplateFunction(const std::wstring& name);
