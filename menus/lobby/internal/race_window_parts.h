// Small pieces the race window's files share.
#pragma once
#include <irrlicht/rect.h>

#include <cstdint>
#include <string>

namespace irr::gui {
class IGUIButton;
class IGUIElement;
}
class LobbyWindow;

// A button of the named skin element (the engine's plain button when the skin has none), held by `parent`.
irr::gui::IGUIButton* addRaceWindowButton(const wchar_t* skinName, irr::gui::IGUIElement* parent, int id,
                                          const irr::core::recti& rectangle, const std::wstring& text);
// The ship set's position in the lobby's list (exact name), 0 when it is not listed.
size_t shipSetIndex(const LobbyWindow& lobby, const std::wstring& name);
// A stored flag or portrait as a selector's selection: 0xFFFFFFFF (none) and anything past int's range give -1,
// so a cleared choice is never taken for an index.
int selectionOf(uint32_t stored);
// A profile's file name reduced to one plain name ending in ".xml": separators and control characters dropped,
// leading dots and blanks too, so a typed name never reaches outside the races folder. Empty when nothing is
// left of the name.
std::wstring plainProfileFileName(const std::wstring& fileName);
// A message box that is not modal, with an OK button, caption and text translated.
void showLobbyResult(const wchar_t* caption, const wchar_t* text);
