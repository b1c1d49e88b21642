// The pictures distant icons show for far objects: per icon a size class, optional conditions on a ship's hull
// class, mobility and design tags, and a large and a micro picture cut from a material's texture.
#pragma once
#include <string>
#include <vector>

#include <irrlicht/IXMLReader.h>

namespace irr::video {
class SMaterial;
}
class generic_object;

struct IconRect {
    float left = 0, top = 0, right = 1, bottom = 1; // texture coordinates
};

struct ObjectIconDesc {
    enum Mobility : unsigned { any = 0, mobile = 1, immobile = 2 };

    float scaleLow = 0;
    float scaleHigh = 9e36f;
    unsigned mobility = any;
    bool classRequired = false;
    bool planet = false;
    unsigned hullClass = 0;
    std::vector<std::wstring> requiredTags;
    float size = 1.f;
    const irr::video::SMaterial* material; // the registry's; the error material until "texture" names one
    IconRect rect;
    float microSize = 1.f;
    const irr::video::SMaterial* microMaterial;
    IconRect microRect;

    ObjectIconDesc();
};

// What the choice reads of an object.
struct ObjectIconSubject {
    enum Kind { planet, hulled, other };
    Kind kind = other;
    float radius = 0;
    bool hasLayout = false; // a ship without a design reads as a Combat hull (class 5) without tags
    unsigned hullClass = 5;
    const std::vector<std::wstring>* tags = nullptr; // sorted; null: none
};

// Reads the icons from an engine XML reader (the file's order), appending to the loaded ones; a null reader loads
// nothing. Main thread or loader, while no distant icon exists.
void loadObjectIcons(irr::io::IXMLReader* reader);
// The data file's loader: "Game Data/object_icons.xml" at its resolved path (a missing file loads nothing).
void loadObjectIconFile(const std::string& path);
// Deletes every icon (the session's end, after every distant icon is gone).
void unloadObjectIcons();
const std::vector<ObjectIconDesc*>& objectIcons();

// The best-scoring icon for the subject (the first of equal scores), else the last icon of the file; null only
// while no icon is loaded.
const ObjectIconDesc* chooseObjectIcon(const ObjectIconSubject& subject);
const ObjectIconDesc* chooseObjectIcon(const generic_object* object);
