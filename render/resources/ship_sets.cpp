// Ship set files: braced and brace-less "if" and "tag" blocks around "Model" lines, evaluated per ship.
#include "render/resources/ship_sets.h"

#include <filesystem>
#include <map>

#include "design/hull_list.h"
#include "foundation/formula.h"
#include "foundation/key_value_lines.h"
#include "foundation/log.h"
#include "foundation/named_values.h"
#include "foundation/random.h"
#include "foundation/string_helpers.h"
#include "foundation/text_convert.h"
#include "foundation/tokenizer.h"
#include "empire/ship_set_link.h"
#include "render/render_state.h"
#include "render/resources/internal/descriptor_loaders.h"
#include "render/resources/resource_registry.h"
#include "universe/generic_object.h"
#include "universe/hulled.h"
#include "universe/object_flags.h"

namespace {

const std::wstring errorModelName = L"ERROR";

// The values a set's conditions see: the hull-class constants under "PC", the ship's under "LV".
NamedValues& hullClassConstants()
{
    static NamedValues constants = [] {
        NamedValues c;
        const std::pair<const wchar_t*, float> classes[] = {{L"Civilian", 0}, {L"Cargo", 1}, {L"Transport", 2},
            {L"CivStation", 3}, {L"ColonyShip", 4}, {L"Combat", 5}, {L"Carrier", 6}, {L"Station", 7}};
        for (const auto& [name, value] : classes)
            c.setDefault(name, value);
        return c;
    }();
    return constants;
}

const hull_list* layoutOf(const generic_object* object)
{
    if (!object || object->getKind() != kindHulled)
        return nullptr;
    return static_cast<const objHulled*>(object)->getHull();
}

class ShipSetItem {
public:
    virtual ~ShipSetItem() = default;
    // The model name when the item applies, else null.
    virtual const std::wstring* evaluate(NameSpaces& spaces, const generic_object* object) const = 0;
};

class ShipSetModel : public ShipSetItem {
public:
    explicit ShipSetModel(std::wstring model) : name(std::move(model)) {}
    const std::wstring* evaluate(NameSpaces&, const generic_object*) const override { return &name; }

private:
    std::wstring name;
};

class ShipSetConditional : public ShipSetItem {
public:
    ShipSetConditional() = default;
    explicit ShipSetConditional(const std::wstring& condition) { parseFormula(formula, condition); }
    ~ShipSetConditional() override { destroyFormula(formula); }

    void addItem(std::unique_ptr<ShipSetItem> item) { children.push_back(std::move(item)); }

    const std::wstring* evaluate(NameSpaces& spaces, const generic_object* object) const override
    {
        if (!applies(spaces, object))
            return nullptr;
        for (const std::unique_ptr<ShipSetItem>& child : children)
            if (const std::wstring* found = child->evaluate(spaces, object))
                return found;
        return nullptr;
    }

protected:
    virtual bool applies(NameSpaces& spaces, const generic_object*) const
    {
        return calculateFormula(&formula, spaces) > 0;
    }

private:
    Formula formula;
    std::vector<std::unique_ptr<ShipSetItem>> children;
};

class ShipSetTag : public ShipSetConditional {
public:
    explicit ShipSetTag(std::wstring name) : tag(std::move(name)) {}

protected:
    bool applies(NameSpaces&, const generic_object* object) const override
    {
        const hull_list* layout = layoutOf(object);
        return layout && layout->hasTag(tag);
    }

private:
    std::wstring tag;
};

class CShipSet : public IShipSet {
public:
    const std::wstring& getModel(const generic_object* object) const override
    {
        NamedValues own;
        const hull_list* layout = layoutOf(object);
        const double radius = object ? double(object->radius) : 0.0;
        own.set(L"scale", float(radius * radius));
        own.set(L"class", layout ? float(layout->roleCode) : 5.f);
        NameSpaces spaces;
        spaces.setSpace(&hullClassConstants(), L"PC");
        spaces.setSpace(&own, L"LV");
        for (const std::unique_ptr<ShipSetItem>& item : items)
            if (const std::wstring* found = item->evaluate(spaces, object))
                return *found;
        return errorModelName;
    }

    std::vector<std::unique_ptr<ShipSetItem>> items;
};

// By lower-cased name; the map keeps them in name order.
std::map<std::wstring, std::unique_ptr<CShipSet>>& shipSets()
{
    static std::map<std::wstring, std::unique_ptr<CShipSet>> sets;
    return sets;
}

std::wstring lowerAscii(std::wstring text)
{
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
    return text;
}

struct SpriteIcon {
    std::wstring bank;
    unsigned index = 0;
};
// By model: the icon of the last set file that named it.
std::map<const ModelRef*, SpriteIcon>& shipSetSprites()
{
    static std::map<const ModelRef*, SpriteIcon> sprites;
    return sprites;
}

// The text after the keyword up to the first '{' (braced), or all of it (brace-less), trimmed.
std::wstring blockHead(const std::wstring& line, size_t keyword, bool& braced)
{
    const size_t brace = line.find(L'{', 1);
    braced = brace != std::wstring::npos;
    const std::wstring_view head =
        std::wstring_view(line).substr(keyword, braced ? brace - keyword : std::wstring::npos);
    return std::wstring(trimBlanks(head));
}

// Each level of blocks costs the stack a few calls when the set is asked for a model and when it is dropped: a file
// of endlessly nested blocks (hostile or broken) would overflow it. Our sets nest three deep at most.
constexpr size_t maxShipSetNesting = 64;

struct SetParser {
    CShipSet& set;
    std::wstring spriteBank;
    unsigned sprite = 0;
    // Innermost last, with its braced flag. A block past the nesting cap is a null entry: what it holds is dropped,
    // and its '}' (or its one Model line) closes it as any other, so the blocks around it stay in step.
    std::vector<std::pair<ShipSetConditional*, bool>> open;
    bool tooDeep = false;

    void add(std::unique_ptr<ShipSetItem> item)
    {
        if (open.empty())
            set.items.push_back(std::move(item));
        else if (open.back().first)
            open.back().first->addItem(std::move(item));
    }

    // True (the block opened as a null entry) when it would pass the cap.
    bool pastTheCap(bool braced)
    {
        if (open.size() < maxShipSetNesting)
            return false;
        tooDeep = true;
        open.emplace_back(nullptr, braced);
        return true;
    }

    void openBlock(std::unique_ptr<ShipSetConditional> block, bool braced)
    {
        ShipSetConditional* at = block.get();
        add(std::move(block));
        open.emplace_back(at, braced);
    }

    void line(const std::wstring& text)
    {
        bool braced = false;
        if (text[0] == L'}') {
            if (!open.empty())
                open.pop_back();
        } else if (text.rfind(L"if", 0) == 0) {
            const std::wstring condition = blockHead(text, 2, braced);
            if (!pastTheCap(braced))
                openBlock(std::make_unique<ShipSetConditional>(condition), braced);
        } else if (text.rfind(L"tag", 0) == 0) {
            const std::wstring tag = blockHead(text, 3, braced);
            if (!pastTheCap(braced))
                openBlock(std::make_unique<ShipSetTag>(tag), braced);
        } else {
            keyLine(text);
        }
    }

    void keyLine(const std::wstring& text)
    {
        const size_t equals = text.find(L'=');
        if (equals == std::wstring::npos)
            return;
        const std::wstring key(trimBlanks(std::wstring_view(text).substr(0, equals)));
        const std::wstring value(trimBlanks(std::wstring_view(text).substr(equals + 1)));
        if (key == L"Sprite") {
            sprite = parseUnsigned(value);
            return;
        }
        if (key != L"Model")
            return;
        const ModelRef* model = findModel(value);
        if (model != &renderState.resources.errorModel)
            shipSetSprites()[model] = {spriteBank, sprite};
        add(std::make_unique<ShipSetModel>(value));
        // A brace-less block holds exactly the next Model line; nested ones close together.
        while (!open.empty() && !open.back().second)
            open.pop_back();
    }
};

// A set made of the lines `forEachText` hands on, stored under its name unless a set is there already.
template <class ForEachText>
void loadShipSet(const std::wstring& name, ForEachText&& forEachText)
{
    const std::wstring key = lowerAscii(name);
    if (shipSets().count(key))
        return; // the set loaded first under a name wins
    auto set = std::make_unique<CShipSet>();
    SetParser parser{*set, name + L"_shipset", 0, {}};
    forEachText([&](const std::wstring& line) {
        if (!line.empty())
            parser.line(line);
    });
    if (parser.tooDeep)
        logError("Ship set '%ls' nests its blocks deeper than %zu: the deeper blocks are dropped\n", name.c_str(),
                 maxShipSetNesting);
    shipSets().emplace(key, std::move(set));
}

} // namespace

void loadShipSetLines(const std::wstring& name, const std::vector<std::wstring>& lines)
{
    loadShipSet(name, [&](auto&& take) {
        for (const std::wstring& line : lines)
            take(line);
    });
}

void loadShipSets(const std::string& path)
{
    const std::filesystem::path file(path);
    const std::string folder = (file.parent_path() / file.stem()).string() + "/";
    std::error_code ec;
    loadShaderDescriptors(folder + "shaders.txt", true);
    if (std::filesystem::exists(folder + "materials.txt", ec))
        loadMaterialDescriptors(folder + "materials.txt");
    if (std::filesystem::exists(folder + "models.txt", ec))
        loadModelDescriptors(folder + "models.txt");
    KeyValueFile lines;
    if (!lines.read(path))
        return;
    loadShipSet(toWide(file.stem().string()), [&](auto&& take) {
        lines.forEachLine([&](const KeyValueLine& line) { take(*line.text); });
    });
}

void unloadShipSets()
{
    shipSets().clear();
    shipSetSprites().clear();
}

const IShipSet* getShipSet(const std::wstring& name)
{
    auto& sets = shipSets();
    if (sets.empty())
        return nullptr;
    // Empires name their set as they like to write it: the lookup is by the lower-cased name the sets are kept
    // under (a capitalised name would otherwise always fall back).
    auto found = sets.find(lowerAscii(name));
    if (found == sets.end())
        found = sets.find(L"neumon");
    return found != sets.end() ? found->second.get() : sets.begin()->second.get();
}

std::wstring getRandomShipSetName()
{
    auto& sets = shipSets();
    if (sets.empty())
        return {};
    auto at = sets.begin();
    std::advance(at, (unsigned(rand15()) >> 2) % sets.size());
    return at->first;
}

bool findShipSetSprite(const ModelRef* model, std::wstring& bank, unsigned& index)
{
    auto found = shipSetSprites().find(model);
    if (found == shipSetSprites().end())
        return false;
    bank = found->second.bank;
    index = found->second.index;
    return true;
}

namespace {
class RenderShipSetLink : public ShipSetLink {
public:
    std::wstring randomShipSetName() const override { return getRandomShipSetName(); }
};
} // namespace

void installShipSetLink()
{
    static RenderShipSetLink link;
    shipSetLink.install(&link);
}
