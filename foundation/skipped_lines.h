// The lines of a data file that its loader could not read, reported together once the file is read.
#pragma once
#include <string>
#include <string_view>

// A damaged or foreign file (random bytes, an image saved under a text file's name) must cost the modder one clear
// line, not one per line, nor none at all: the loader notes each line it passes over and reports once at the end.
// One loader thread at a time; allocates nothing per line.
class SkippedLines {
public:
    // `file` as the data-error line names it; `code` the loader's code for such lines.
    SkippedLines(std::string file, const char* code) : fileName(std::move(file)), errorCode(code) {}

    // A line (1 for the first) that gave the loader nothing.
    void skip(int line)
    {
        if (count++ == 0)
            firstLine = line;
    }
    int skipped() const { return count; }

    // One data-error line at the first skipped line when any was skipped:
    // "file(first) error Code: Skipped N line(s) that are not <what>". `what` names the lines the file should hold
    // ("'key: value' lines").
    void report(const char* what) const;

private:
    std::string fileName;
    const char* errorCode;
    int count = 0;
    int firstLine = 0;
};

// For a loader whose text reader gave nothing: one data-error line "file(1) error Code: The file is empty or cannot
// be read: <consequence>" when something stands at `path` (an empty file, a named pipe, a folder, a file too long
// to read); nothing when nothing is there, which the loader may answer in its own words or not at all.
void reportUnreadableFile(const std::string& path, const char* code, const char* consequence);

// Whether a line can be a name (of a system, an empire, an image): no control character (a byte that is no UTF-8
// reads as one of the C1 controls), no character the font cannot show and at most `maxLength` characters.
bool isNameText(std::wstring_view text, size_t maxLength = 80);
