// The GUI library's session state in one record: the skin's table of elements.
#pragma once
#include <irrlicht/irrString.h>

#include <map>

namespace Skin {
class Skinnable;
}

struct GuiState {
    // The skin's elements, ordered by name (exact, case-sensitive). It owns its elements; an element replaced by a
    // later line of its name stays alive (other elements may point to it) until clearSkins. Main thread writes;
    // lookups only read.
    std::map<irr::core::stringw, Skin::Skinnable*> skinTable;
    // The plain element of the last load of an existing skin file; null before it and after clearSkins.
    Skin::Skinnable* defaultSkinnable = nullptr;
};
extern GuiState guiState;
