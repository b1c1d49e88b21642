// The parts of an empire's save section that other libraries own: its designs and their links, its foreign hull
// copies and its planet build lists. Each library installs its part when it lands.
#pragma once
#include "foundation/upward_link.h"

class empire;
class SaveFileReader;
class SaveFileWriter;

class EmpireSaveParts {
public:
    virtual ~EmpireSaveParts() = default;
    // Before the common-string section: interns every text these parts write as a common-string reference.
    virtual void internTexts(const empire& e) const {}
    // The designs (a 16-bit count, each design's record and name) and, from version 10, the design links (per
    // design its name, obsolete byte, superseding design and default fighter). The default has no designs: it
    // writes a count of 0 and refuses a file with designs, {5, "Bad Ship Hull"}.
    virtual void saveDesigns(const empire& e, SaveFileWriter& out) const;
    virtual void loadDesigns(empire& e, SaveFileReader& in);
    // The foreign hull copies: a 16-bit count, then per entry the owner's ID, the foreign design's name and the
    // copy's name. The default keeps none: a count of 0 written; entries read are skipped (their copies are not
    // there to resolve).
    virtual void saveForeignHulls(const empire& e, SaveFileWriter& out) const;
    virtual void loadForeignHulls(empire& e, SaveFileReader& in);
    // The planet build lists: a 16-bit count, then per list its record and its name. Each list writes its own
    // record; records are read by the installed BuildListReader (files before version 7 have none).
    virtual void saveBuildLists(const empire& e, SaveFileWriter& out) const;
    virtual void loadBuildLists(empire& e, SaveFileReader& in);
};

// Null default until the design library installs its own (the design table; the rest are still the defaults).
extern UpwardLink<EmpireSaveParts> empireSaveParts;
