// The line loop of the numbered key/value data files (effects, effectors, subsystems, technologies, diplomacy
// texts): each kept line with its file line number, split at its first ':'.
#pragma once
#include <string>
#include <vector>

#include "foundation/text_file.h"
#include "foundation/tokenizer.h"

// One kept line. `file` and `text` live only for the call that receives the line.
struct KeyValueLine {
    const char* file = nullptr; // the path as the loader was given it, for its "file(line) error" lines
    int line = 0;               // the file line it came from, 1 for the first
    const std::wstring* text = nullptr; // the whole line, trimmed, comment cut
    bool keyed = false;         // the line held a ':'; only then are key and value set
    std::wstring key, value;    // both trimmed; the value may hold further ':'
};

// A file's kept lines: read whole first (so that the loader can report a missing file and announce itself before
// any line), then walked. Loader thread or main thread; the lines live as long as this object.
class KeyValueFile {
public:
    // TEXT_TRIM | TEXT_CUT_COMMENTS, at most textFileSizeLimit bytes. False, holding no lines, for a missing,
    // unreadable or oversized file: the loader reports that in its own words.
    bool read(const std::string& filePath)
    {
        path = filePath;
        lines.clear();
        return readTextLinesNumbered(path, TEXT_TRIM | TEXT_CUT_COMMENTS, lines);
    }

    // Hands `read` every kept line in file order.
    template <class Read>
    void forEachLine(Read&& read) const
    {
        KeyValueLine at;
        at.file = path.c_str();
        for (const NumberedLine& l : lines) {
            at.line = l.line;
            at.text = &l.text;
            at.keyed = splitKeyValue(l.text, at.key, at.value);
            if (!at.keyed) {
                at.key.clear();
                at.value.clear();
            }
            read(static_cast<const KeyValueLine&>(at));
        }
    }

private:
    std::string path;
    std::vector<NumberedLine> lines;
};
