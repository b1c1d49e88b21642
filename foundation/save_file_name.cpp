// Save-file names, the shared error texts of the container, and the section end marker.
#include "foundation/internal/save_file_name.h"

#include "foundation/save_file.h"

void throwUnexpectedEOF()
{
    throw SaveFileError(4, "Unexpected EOF");
}

bool endsWithNoCase(std::string_view text, std::string_view suffix)
{
    if (text.size() < suffix.size())
        return false;
    const std::string_view tail = text.substr(text.size() - suffix.size());
    // Only A-Z fold: the locale must not decide whether a save name matches.
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < suffix.size(); ++i)
        if (fold(tail[i]) != fold(suffix[i]))
            return false;
    return true;
}

std::string saveFileBaseName(const std::string& name)
{
    std::string base = name;
    if (endsWithNoCase(base, saveFileExtension))
        base.resize(base.size() - 4);
    if (base.empty() || base.back() == '/' || base.back() == '\\')
        throw SaveFileError(3, "No file name specified");
    return base;
}

void writeSectionEnd(SaveFileWriter& out)
{
    out.write(saveSectionEndMarker);
}

void expectSectionEnd(SaveFileReader& in, const char* message)
{
    if (in.read<uint32_t>() != saveSectionEndMarker)
        throw SaveFileError(5, message);
}
