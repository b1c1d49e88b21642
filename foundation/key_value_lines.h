// The line loop of the numbered data files (effects, effectors, subsystems, technologies, diplomacy texts, and the
// client's descriptor files: skins, image lists, particles, materials, models, shaders, sounds): each kept line
// with its file line number, split at its first ':', and the lines of a nested block up to its end line.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/text_file.h"
#include "foundation/tokenizer.h"

// No line of the game's data files comes near this. A longer line (a file of junk, a file without line ends) is
// no data: the reader passes over it, so that no loader copies, splits or logs megabytes of one line.
inline constexpr size_t dataLineLengthLimit = 4096;

// One kept line. `file` and `text` live only for the call that receives the line.
struct KeyValueLine {
    const char* file = nullptr; // the path as the loader was given it, for its "file(line) error" lines
    int line = 0;               // the file line it came from, 1 for the first
    const std::wstring* text = nullptr; // the whole line, trimmed, comment cut
    bool keyed = false;         // the line held a ':'; only then are key and value set
    std::wstring key, value;    // both trimmed; the value may hold further ':'
};

// A file's kept lines: read whole first (so that the loader can report a missing file and announce itself before
// any line), then walked. Loader thread or main thread, one thread per object; the lines live as long as it.
// Lines are numbered as text_file.h counts them (LF, CR LF and CR alone each end a file line; a ';' that the flags
// make a break does not). Lines longer than dataLineLengthLimit are passed over, with one data-error line
// "file(first) error Ln001: Skipped N line(s) longer than 4096 characters" when the file is read.
class KeyValueFile {
public:
    // `flags` as for readTextLinesNumbered (descriptor files add TEXT_SEMICOLON_BREAKS), at most `maxBytes`. False,
    // holding no lines, for a missing, unreadable or oversized file: the loader reports that in its own words.
    bool read(const std::string& filePath, unsigned flags = TEXT_TRIM | TEXT_CUT_COMMENTS,
              size_t maxBytes = textFileSizeLimit);
    // The same over text already in memory (a file the engine opened), named `fileName` in the lines.
    void readText(const std::string& fileName, std::wstring_view text, unsigned flags = TEXT_TRIM | TEXT_CUT_COMMENTS);

    const std::string& fileName() const { return path; }

    // Hands `read` every kept line in file order, from the first. A line's reader may take the lines of a nested
    // block with forEachBlockLine: the walk goes on after the block.
    template <class Read>
    void forEachLine(Read&& read)
    {
        next = 0;
        KeyValueLine at; // each walk its own: a nested block must not change the line its opener holds
        while (take(at))
            read(static_cast<const KeyValueLine&>(at));
    }

    // What forEachBlockLine returns besides the number of the block's end line.
    static constexpr int blockRanToFileEnd = 0;
    static constexpr int blockEndedBeforeHeader = -1;

    // From a line's reader (the block's header): hands `read` the lines after it up to the first whose whole text is
    // `endText`, which is not handed on, and returns that line's number; blockRanToFileEnd when the file ends first
    // (the rest of the file was the block). A `read` that returns bool ends the block before a line it returns
    // false for, the header of the next block, which the enclosing walk then takes: blockEndedBeforeHeader. The
    // enclosing walk goes on after the block.
    template <class Read>
    int forEachBlockLine(std::wstring_view endText, Read&& read)
    {
        KeyValueLine at;
        while (take(at)) {
            if (*at.text == endText)
                return at.line;
            if constexpr (std::is_same_v<decltype(read(static_cast<const KeyValueLine&>(at))), bool>) {
                if (!read(static_cast<const KeyValueLine&>(at))) {
                    --next;
                    return blockEndedBeforeHeader;
                }
            } else {
                read(static_cast<const KeyValueLine&>(at));
            }
        }
        return blockRanToFileEnd;
    }

private:
    bool take(KeyValueLine& at);
    void dropLongLines();

    std::string path;
    std::vector<NumberedLine> lines;
    size_t next = 0; // the walk's next line, shared by a walk and the blocks read inside it
};
