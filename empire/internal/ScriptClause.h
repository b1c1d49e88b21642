// The clause whose behaviour lives in the server script functions its descriptor names.
#pragma once
#include <vector>

#include "empire/diplomacy/ITreaty.h"
#include "empire/diplomacy/internal/clause_option.h"

struct ScriptClauseDescriptor;
namespace AngelScript {
class asIScriptFunction;
}

class ScriptClause : public IClause {
public:
    // Starts with a copy of the descriptor's default options.
    ScriptClause(const ScriptClauseDescriptor& descriptor, bool reversed);

    // For a reversed clause the treaty has already swapped the two empires, so a and b arrive in
    // the order the hook should see.
    ClauseState begin(empire* a, empire* b) override;
    ClauseState tick(empire* a, empire* b, double seconds) override;
    ClauseState end(empire* a, empire* b) override;
    ClauseState fail(empire* a, empire* b) override;

    // Valid indices for getOption run from 0 to one less than this.
    unsigned getOptionCount() const override { return unsigned(options.size()); }
    const SClauseOption* getOption(unsigned index) const override;
    SClauseOption* getOption(unsigned index) override;
    std::wstring getName() const override;
    std::wstring getID() const override;
    std::wstring getIcon() const override;
    bool hasTag(const std::wstring& tag) const override;
    bool isCompatible(const ITreaty& other) const override;
    bool isOffensive() const override;
    bool isReversed() const override { return reversed; }
    bool isClauseEnded() const override { return clauseEnded; }

    const ScriptClauseDescriptor& getDescriptor() const { return descriptor; }

private:
    // Runs one hook; CS_CLAUSE_ENDED also ends the clause.
    ClauseState runHook(AngelScript::asIScriptFunction* hook, empire* a, empire* b, const double* seconds);

    // Kept by reference, not copied: the descriptor must outlive every clause made from it. The
    // reference also makes clauses non-assignable.
    const ScriptClauseDescriptor& descriptor;
    // This clause's own copy, so changing an option here leaves the descriptor's defaults and
    // other clauses alone.
    std::vector<SClauseOption> options;
    bool reversed;
    // Set once a hook answers CS_CLAUSE_ENDED, and read through isClauseEnded.
    bool clauseEnded = false;
};
