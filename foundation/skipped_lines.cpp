// Reporting the lines a data loader passed over, and what a name may hold.
#include "foundation/skipped_lines.h"

#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/safe_files.h"

// Turns the lines a loader passed over into a single data-error line, does the same for a file
// that gave no text, and checks by length and code point whether text can be a name.
void SkippedLines::report(const char* what) const
{
    if (count > 0)
        logDataError(fileName.c_str(), firstLine, errorCode, "Skipped %i line(s) that are not %s", count, what);
}

void reportUnreadableFile(const std::string& path, const char* code, const char* consequence)
{
    std::string bytes;
    // Only a missing file stays silent; even a successful read is reported, because the caller
    // already got nothing from it.
    if (readRegularFile(resolvePathNoCase(path), 1, bytes) == FileProblem::missing)
        return;
    logDataError(path.c_str(), 1, code, "The file is empty or cannot be read: %s", consequence);
}

bool isNameText(const std::wstring_view text, const size_t maxLength)
{
    if (text.empty() || text.size() > maxLength)
        return false;
    for (const wchar_t c : text) {
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        // Surrogates (0xD800 to 0xDFFF) stand for no character on their own.
        const bool unshowable = c == 0xFFFD || c == 0xFEFF || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF;
        if (control || unshowable)
            return false;
    }
    return true;
}
