// The per-user settings file (config.cfg): sections of sorted key = value lines, read, queried, changed, written.
#pragma once
#include <string>
#include <vector>

#include "foundation/named_registry.h"
#include "foundation/safe_files.h"

namespace irr::io {
class IReadFile;
class IWriteFile;
}

// No lock: every user (start-up, the options window, the multiplayer menu, the chat) works on its own object on
// the main thread, reading the file afresh and writing it back.
class ConfigFile {
public:
    // Parses the whole file, UTF-8 or UTF-16 (an editor may save it either way; keys and values are kept as UTF-8);
    // no file gives an empty configuration. `changed()` starts false.
    static ConfigFile read(irr::io::IReadFile* file);
    // The same from a path. Only a regular file is read (a named pipe there would block the start for ever); any
    // other outcome leaves `out` empty and says why, so that a caller can tell a missing file, which it may create,
    // from one it must not overwrite.
    static FileProblem readPath(const std::string& path, ConfigFile& out);

    // The key's value, or `fallback` when the key or its section is missing. With `add` the missing key is
    // stored with `fallback` (its section appended when missing) and the file counts as changed.
    std::string get(const std::string& section, const std::string& key, const std::string& fallback, bool add);
    // Stores the value, creating the section and the key when missing; the file counts as changed.
    void set(const std::string& section, const std::string& key, const std::string& value);

    // Writes every section and clears `changed()`. No file writes nothing and keeps the flag; a short write
    // returns false and keeps the flag, so the caller's next write tries again.
    bool write(irr::io::IWriteFile* file);
    // Writes to a temporary file beside `path`, flushes it to the disk and renames it over the target, so a failed
    // write or a crash never leaves a truncated config.cfg behind.
    bool writePath(const std::string& path);

    // Frees every section and key (the changed flag is left as it is).
    void clear() { sections.clear(); }

    bool changed() const { return changedFlag; }

    // The file image as written: per section "[name]", one "key = value" line per key in byte order, an
    // empty line; every line ends in CR LF.
    std::string format() const;
    // Adds the sections and keys of a file image (LF line ends, a CR before them is trimmed). Each section's keys
    // are sorted once, so a file of many keys reads in near linear time.
    void parse(const std::string& text);

private:
    struct Section {
        std::string name;
        NamedRegistry<std::string, std::string> keys; // kept sorted: every insertion goes to its place
    };

    // The first section of that name (a file may repeat a section; the first one answers), or null.
    Section* findSection(const std::string& name);
    Section& sectionOrAdd(const std::string& name);

    std::vector<Section> sections; // in creation order: file order, then order of first use
    bool changedFlag = false;
};
