// Planet build rules as the empire keeps them: the rule interface, and the reader of saved build lists.
#pragma once
#include "foundation/upward_link.h"

class objHabitation;
class SaveFileReader;
class SaveFileWriter;

// One rule of a planet build list, or a whole list (itself a rule that runs its rules in order). The orders
// library defines the rules. Evaluated on the thread that ticks the planet, under its system lock.
class build_priorities {
public:
    virtual ~build_priorities() = default;
    // True when the rule acted on the planet (queued, replaced or removed something) or blocks the rules after it.
    virtual bool evaluate(objHabitation* planet) = 0;
    // The record: a list writes its rule count and each rule's kind and fields.
    virtual void save(SaveFileWriter& out) const = 0;
};

// Reads one saved build list record. The default knows no rules: it reads a list of rules without data (kind 0)
// or of kinds above 9, which are skipped, and refuses any other with {5, "Invalid build rule"}; it keeps nothing.
class BuildListReader {
public:
    virtual ~BuildListReader() = default;
    // A new list, or null when nothing is kept. SaveFileError 4 on a short file, 5 on a damaged record.
    virtual build_priorities* read(SaveFileReader& in);
    // A list without rules (a network client's copy of a list its host named), or null when none can be made.
    virtual build_priorities* makeEmpty() { return nullptr; }
};
extern UpwardLink<BuildListReader> buildListReader;
