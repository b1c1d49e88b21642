// Compiled formulas by their text, so that a script evaluating the same text again does not compile it again.
#pragma once
#include <memory>
#include <string>

struct Formula;

// The compiled formula of the text, compiled on first use. Any thread; the formula stays valid while the caller
// holds it, even if the cache is cleared meanwhile. The cache forgets everything once it holds 4096 texts, so
// scripts that build ever new texts cannot grow it without end.
std::shared_ptr<const Formula> cachedFormula(const std::wstring& text);

// Forgets every compiled formula. Compiling fixes the values of the formula constants, so whoever changes the
// constants (a new session's data, a save, the host's game start) clears the cache afterwards.
void clearFormulaCache();
