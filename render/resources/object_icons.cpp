// "Game Data/object_icons.xml": the icons of far objects, and the choice of one per object.
#include "render/resources/object_icons.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <string_view>

#include "design/hull_list.h"
#include "foundation/log.h"
#include "foundation/string_helpers.h"
#include "foundation/tokenizer.h"
#include "foundation/xml_files.h"
#include "render/resources/resource_registry.h"
#include "universe/generic_object.h"
#include "universe/hulled.h"
#include "universe/object_flags.h"

using namespace irr;

namespace {

// Loading turns each XML icon element into a heap-allocated description appended here, and the
// choosing functions score these against a subject built from a game object. Loads add up until
// unloadObjectIcons deletes everything. The order matters twice: the earliest of equal scores
// wins, and the last entry is the fallback.
std::vector<ObjectIconDesc*> icons; // owned; file order

// A null name matches nothing, so an absent attribute can be passed straight in.
bool named(const wchar_t* name, const wchar_t* wanted) { return name && std::wstring_view(name) == wanted; }

const wchar_t* attribute(io::IXMLReader& xml, const wchar_t* name) { return xml.getAttributeValue(name); }

// "x1,y1,x2,y2" in pixels of the material's image file; anything else, or a material without a texture, leaves
// the rectangle as it was.
void readRect(const video::SMaterial* material, const wchar_t* text, IconRect& rect)
{
    video::ITexture* texture = material ? material->getTexture(0) : nullptr;
    if (!text || !texture)
        return;
    std::vector<std::wstring> parts;
    splitString(text, L',', parts);
    if (parts.size() != 4)
        return;
    const core::dimension2du file = textureFileSize(texture);
    if (file.Width == 0 || file.Height == 0)
        return;
    // Pixels become fractions of the image: in a 256 by 128 file, "64,32,128,64" gives 0.25, 0.25,
    // 0.5, 0.5.
    const float w = float(file.Width), h = float(file.Height);
    rect = {float(parseUnsigned(parts[0])) / w, float(parseUnsigned(parts[1])) / h,
            float(parseUnsigned(parts[2])) / w, float(parseUnsigned(parts[3])) / h};
}

void readPicture(io::IXMLReader& xml, const video::SMaterial*& material, IconRect& rect, float& size)
{
    const wchar_t* mat = attribute(xml, L"mat");
    // The material has to be looked up before the rectangle is read, because the pixel coordinates
    // are divided by the size of its texture. It is replaced even when "mat" is absent, while rect
    // and size keep their earlier values unless the element supplies usable ones.
    material = findMaterial(mat ? mat : L"");
    readRect(material, attribute(xml, L"rect"), rect);
    if (const wchar_t* s = attribute(xml, L"size"))
        size = parseFloat(s);
}

void readIconElement(io::IXMLReader& xml, ObjectIconDesc& icon)
{
    const wchar_t* name = xml.getNodeName();
    if (named(name, L"scale")) {
        if (const wchar_t* low = attribute(xml, L"low"))
            icon.scaleLow = parseFloat(low);
        if (const wchar_t* high = attribute(xml, L"hi"))
            icon.scaleHigh = parseFloat(high);
    } else if (named(name, L"texture")) {
        readPicture(xml, icon.material, icon.rect, icon.size);
    } else if (named(name, L"microtexture")) {
        readPicture(xml, icon.microMaterial, icon.microRect, icon.microSize);
    } else if (named(name, L"mobile")) {
        icon.mobility = ObjectIconDesc::mobile;
    } else if (named(name, L"immobile")) {
        icon.mobility = ObjectIconDesc::immobile;
    } else if (named(name, L"planet")) {
        icon.planet = true;
    } else if (named(name, L"class")) {
        // This is the one class name recognised; with another name the icon gets no class
        // condition.
        if (named(attribute(xml, L"name"), L"ColonyShip")) {
            icon.classRequired = true;
            icon.hullClass = 4;
        }
    } else if (named(name, L"tag")) {
        const wchar_t* has = attribute(xml, L"has");
        // An empty tag is dropped, since as a requirement it would have to be found in the ship's
        // tag list.
        if (has && *has)
            icon.requiredTags.emplace_back(has);
    }
}

bool isStationClass(unsigned hullClass) { return hullClass == 3 || hullClass == 7; }

bool hasTag(const ObjectIconSubject& subject, const std::wstring& tag)
{
    // The binary search relies on the tags being sorted ascending by wstring's own order; the
    // match is exact, including case.
    return subject.tags && std::binary_search(subject.tags->begin(), subject.tags->end(), tag);
}

// The icon's score for the subject, or 0 when it does not apply.
int score(const ObjectIconDesc& icon, const ObjectIconSubject& subject, float s)
{
    // The low bound is exclusive and the high one inclusive, so neighbouring size classes can
    // share a bound without both matching. With the default low of 0, a radius of 0 matches
    // nothing.
    if (!(icon.scaleLow < s && s <= icon.scaleHigh))
        return 0;
    if (icon.planet != (subject.kind == ObjectIconSubject::planet))
        return 0;
    if (subject.kind != ObjectIconSubject::hulled)
        return 0;
    // Each condition met adds a point and a failed one rejects the icon, so the more specific icon
    // wins. A ColonyShip icon that is also mobile and needs two tags scores 1 + 1 + 1 + 2 = 5,
    // against 1 for an icon with no conditions.
    int points = 1;
    if (icon.classRequired) {
        // hullClass holds a default when the ship has no layout, so a class condition also demands
        // a real one.
        if (!subject.hasLayout || subject.hullClass != icon.hullClass)
            return 0;
        points = 2;
    }
    if (icon.mobility == ObjectIconDesc::mobile) {
        if (isStationClass(subject.hullClass))
            return 0;
        ++points;
    } else if (icon.mobility == ObjectIconDesc::immobile) {
        if (!isStationClass(subject.hullClass))
            return 0;
        ++points;
    }
    for (const std::wstring& tag : icon.requiredTags) {
        if (!hasTag(subject, tag))
            return 0;
        ++points;
    }
    return points;
}

} // namespace

// An icon may lack either picture element, so both pointers need a starting value.
ObjectIconDesc::ObjectIconDesc() : material(errorMaterial()), microMaterial(errorMaterial()) {}

void loadObjectIcons(io::IXMLReader* xml)
{
    if (!xml)
        return;
    ObjectIconDesc* current = nullptr;
    while (xml->read()) {
        const io::EXML_NODE kind = xml->getNodeType();
        if (kind == io::EXN_ELEMENT && named(xml->getNodeName(), L"icon")) {
            icons.push_back(new ObjectIconDesc);
            current = icons.back();
        } else if (kind == io::EXN_ELEMENT_END && named(xml->getNodeName(), L"icon")) {
            // Elements between icons must not alter the icon just finished.
            current = nullptr;
        } else if (kind == io::EXN_ELEMENT && current) {
            readIconElement(*xml, *current);
        }
    }
}

void loadObjectIconFile(const std::string& path)
{
    io::IXMLReader* xml = createXmlReaderFromFile(path);
    // Earlier loads may have left icons, so the check below compares counts instead of testing for
    // an empty list.
    const size_t before = icons.size();
    loadObjectIcons(xml);
    if (!xml)
        return;
    xml->drop();
    // Junk (random bytes, another kind of file) reads as an XML file without elements: worth a line, not silence.
    if (icons.size() == before)
        logDataError(path.c_str(), 1, "OI001", "The file defines no icon: objects seen from afar show none");
}

void unloadObjectIcons()
{
    for (ObjectIconDesc* icon : icons)
        delete icon;
    // Without this the list would keep dangling pointers; once empty, chooseObjectIcon returns
    // null.
    icons.clear();
}

const std::vector<ObjectIconDesc*>& objectIcons() { return icons; }

const ObjectIconDesc* chooseObjectIcon(const ObjectIconSubject& subject)
{
    if (icons.empty())
        return nullptr;
    const double r = subject.radius;
    // The icons' scale bounds are compared with the squared radius: a radius of 50 is tested as
    // 2500.
    const float s = float(r * r);
    const ObjectIconDesc* best = nullptr;
    int bestScore = 0;
    for (const ObjectIconDesc* icon : icons) {
        const int points = score(*icon, subject, s);
        // Strictly greater keeps the first of equal scores, and starting from 0 keeps rejected
        // icons out.
        if (points > bestScore) {
            best = icon;
            bestScore = points;
        }
    }
    return best ? best : icons.back();
}

const ObjectIconDesc* chooseObjectIcon(const generic_object* object)
{
    ObjectIconSubject subject;
    if (!object)
        return chooseObjectIcon(subject);
    subject.radius = object->radius;
    if (object->getKind() == kindPlanet) {
        subject.kind = ObjectIconSubject::planet;
    } else if (object->getKind() == kindHulled) {
        subject.kind = ObjectIconSubject::hulled;
        // Without a layout the subject keeps its defaults: class 5, which counts as mobile, and no
        // tags.
        if (const hull_list* layout = static_cast<const objHulled*>(object)->getHull()) {
            subject.hasLayout = true;
            subject.hullClass = unsigned(layout->roleCode);
            // Borrowed from the layout, not copied; the subject is used only within this call.
            subject.tags = &layout->tags;
        }
    }
    return chooseObjectIcon(subject);
}
