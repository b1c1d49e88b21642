// Reading the editors' background list.
#include "editors/internal/editor_backgrounds.h"

#include "foundation/colour_text.h"
#include "foundation/text_file.h"
#include "foundation/tokenizer.h"

// A failed read and a file without usable lines both leave the list empty, so the one check at the
// end covers both.
std::vector<EditorBackground> readEditorBackgrounds(const std::string& path)
{
    std::vector<EditorBackground> list;
    std::vector<std::wstring> lines;
    if (readTextLines(path, lines)) {
        for (const std::wstring& line : lines) {
            EditorBackground entry;
            std::wstring value;
            // The name goes straight into the entry, which is made anew for each line, so a
            // skipped line leaves nothing behind.
            if (!splitKeyValue(line, entry.name, value))
                continue;
            entry.colour = hexToColor(value);
            list.push_back(std::move(entry));
        }
    }
    if (list.empty())
        list.push_back({L"Dark Blue", defaultEditorBackground});
    return list;
}
