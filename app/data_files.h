// The game's data files: each library registers the files it loads, with the phase they load in, its loader and
// its unloader; a session finds them across the mod chain and loads them phase by phase.
#pragma once
#include <string>

// When a row loads, which says what its loader may rely on. The phases run in this order; within a phase rows load
// in registration order (the libraries register in their folder order, each its rows in its own order).
enum class DataPhase : unsigned char {
    // Loader thread, once the engines are set up: each script file joins its engine's module list, which the loader
    // builds next.
    scripts,
    // Loader thread, once the modules are built: the formula constants, which the session's settings merge with.
    ruleConstants,
    // Loader thread, once the rule settings are merged, before the graphics resources are: the effects, which every
    // later kind names.
    effects,
    // The session's own thread, while the loader works (after it, when the loader runs on that thread), once the
    // session has made its error resources: the graphics descriptors and the sounds.
    graphics,
    // Loader thread from here, once the session's graphics resources are loaded: the technologies.
    technologies,
    // Effectors, then subsystems: they name technologies, effects and graphics.
    shipParts,
    // Treaty clauses and diplomacy texts, whose hooks are functions of the server modules.
    diplomacy,
    // The session's own thread, once the loader is done: planet types, resources, traits, achievements, the order
    // texts.
    session,
};

struct DataFileRow {
    const char* name;   // names the row: registering a name again replaces its row
    DataPhase phase;
    // With a folder ("Game Data/Technologies/"): every file of that folder across the mod chain whose lower-case
    // name ends in `file` when that starts with a dot (".txt"), else whose name is `file` in any case
    // ("models.txt"), in name order. Without: `file` is one path ("Game Data/treaties.xml"), loaded
    // at its mod-resolved path (resolveDataPath) whether or not it exists, so that its loader reports it missing.
    // Without either, the loader runs once with an empty path: a step over what earlier rows loaded.
    const char* folder;
    const char* file;
    void (*load)(const std::string& path); // on the phase's thread
    void (*unload)();                      // session end, main thread; may be null
    // A folder row that also takes the matching files of every folder below its folder, in the order of their
    // lower-cased paths from it; a mod's file replaces the one at the same place below the folder.
    bool subfolders = false;
};

// A library's registration, at start-up on the main thread, before any session.
void registerDataFile(const DataFileRow& row);
// Forgets every row (tests that load rows of their own).
void forgetDataFiles();

// Session start, main thread, before the mod is switched: a folder callback per folder row, which keeps what the
// switch finds until the row's phase loads it. Forgets what an earlier session found but never loaded.
void registerDataFileFolders();

// Loads the rows of phases first to last in order, each folder row's files in name order, and forgets the files.
// On the thread the phases name; nothing else touches the table meanwhile.
void loadDataPhases(DataPhase first, DataPhase last);

// Session end, main thread, after the galaxy and the empires are gone and before the script engines: every
// unloader, in the reverse of the loading order (a kind goes before the kinds it names).
void unloadDataFiles();
