// The editors' background colours: "Game Data/EditorBackgrounds.txt", one "name: colour" line each. Both editors
// read it, straight from that path (not through the active mod).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct EditorBackground {
    std::wstring name;
    uint32_t colour = 0; // ARGB, alpha in the top byte
};

inline constexpr char editorBackgroundsPath[] = "Game Data/EditorBackgrounds.txt";
// What a missing file, or one without a usable line, gives.
inline constexpr uint32_t defaultEditorBackground = 0xFF00001E;

// The backgrounds in file order; a line without ':' is skipped, a repeated name makes a further entry. Never empty:
// the single "Dark Blue" when nothing usable is there.
std::vector<EditorBackground> readEditorBackgrounds(const std::string& path = editorBackgroundsPath);

// What the editors clear the screen to: the colour with its alpha forced to 0xFF, since a clear with alpha 0 would
// leave the window to show whatever the compositor has behind it.
inline uint32_t editorClearColour(uint32_t colour) { return colour | 0xFF000000u; }
