// The sections of a save file that libraries above the shell own. The save and load drivers write and read them
// in their fixed order, with the end markers between them; each owning library installs its section in its
// registration, and until then the section's null default stands in. Each section is an upward link (named
// "saveSection.<kind>"), so the start-up check finds one that its library forgot to install.
#pragma once

class SaveFileReader;
class SaveFileWriter;

enum class SaveSectionKind : unsigned {
    effectNames, // the registered effects' names; saved effect references index them (design)
    empires,     // the empire records and the player's index (empire)
    objectTree,  // the galaxy with everything in it (universe)
    nextUID,     // the UID the next object takes (universe)
    camera,      // the orbit camera (render)
    gasSprites,  // the galaxy's gas sprites (universe)
    modules,     // the script modules' own data, client then server (script)
    count
};

class SaveSection {
public:
    virtual ~SaveSection() = default;
    // Save, before the common-string section is written: interns every text this section writes as a
    // common-string reference, so that nothing is interned between that section and the last reference.
    virtual void internTexts() const {}
    // Writes the section's content (the driver adds the end marker where the file has one).
    virtual void write(SaveFileWriter& out) const = 0;
    // Reads it back; throws SaveFileError on anything it cannot accept.
    virtual void read(SaveFileReader& in) = 0;
    // Load: the fix-ups have run (the whole tree stands, every empire is listed).
    virtual void finishLoad() {}
    // Load: the load ended, well or not; per-load state goes.
    virtual void endLoad() {}
};

// Main thread, at start-up (tests: between tests). The section must outlive its use.
void installSaveSection(SaveSectionKind kind, SaveSection& section);
// Puts the null default back.
void uninstallSaveSection(SaveSectionKind kind);
SaveSection& saveSection(SaveSectionKind kind);
