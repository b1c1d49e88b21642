// The Effectors file's keys beyond Effector, Causes and Value: graphics, sound, type, formulas, flags and functions.
#include <cwctype>
#include <memory>

#include "design/effects/internal/effector_binding.h"
#include "design/effects/effector_resources.h"
#include "design/effects/internal/list_items.h"
#include "design/internal/effectors_reader.h"
#include "foundation/colour_text.h"
#include "foundation/log.h"
#include "foundation/string_helpers.h"
#include "foundation/tokenizer.h"

namespace {

using Mode = EffectorListMode;

// "<particle system>[, <scale>]": a system the particle manager does not know leaves no graphics (the scale stays).
void readParticles(const EffectorsReader& r, const std::wstring& value, std::wstring& name, float& scale)
{
    // Only the first comma splits. "Flare, 2.5" gives the name Flare and scale 2.5; plain "Flare"
    // has no comma, so substr takes the whole text and the scale is 1.
    const size_t comma = value.find(L',');
    name = std::wstring(trimBlanks(std::wstring_view(value).substr(0, comma)));
    scale = comma == std::wstring::npos ? 1.f : parseFloat(trimBlanks(std::wstring_view(value).substr(comma + 1)));
    // The default resources report no system as loaded, so until a real lookup is installed every
    // name is logged and cleared here.
    if (!effectorResources->isParticleSystemLoaded(name)) {
        logDataError(r.file, r.line, "Er050", "Particle system '%ls' was not loaded\n", name.c_str());
        name.clear();
    }
}

void readColour(const EffectorsReader& r, const std::wstring& value, effector_gfx& gfx)
{
    try {
        // The parser reports bad text by throwing. Catching it here limits the damage to one
        // logged line, and the reader goes on with the next key.
        parseColorText(value, gfx.color);
    } catch (const ColorTextError& e) {
        logDataError(r.file, r.line, "Er017", "Color %s\n", e.what());
    }
}

void readSize(const EffectorsReader& r, const std::wstring& value, effector_gfx& gfx)
{
    const float size = parseFloat(value);
    // Zero, negative sizes and NaN all fail this test and leave the size set before.
    if (size > 0)
        gfx.size = size;
    else
        logDataError(r.file, r.line, "Er016", "Graphical effect sizes must be greater than 0\n");
}

void readSound(const EffectorsReader& r, const std::wstring& value, effector_gfx& gfx)
{
    const EffectorResources& resources = *effectorResources;
    // Stored before the check, so an unknown name replaces an earlier sound with the lookup's
    // error sound rather than keeping the old one.
    gfx.sound = resources.findSound(value);
    if (resources.isErrorSound(gfx.sound))
        logDataLine(DataLineLevel::error, r.file, r.line, "Er020: Sound effect '%ls' does not exist\n", value.c_str());
}

void readMaterial(const EffectorsReader& r, const std::wstring& value, effector_gfx& gfx)
{
    const EffectorResources& resources = *effectorResources;
    // As with sounds, the result is stored even when it is the error material; a later Material
    // key simply overwrites it.
    gfx.material = resources.findMaterial(value);
    if (resources.isErrorMaterial(gfx.material))
        logDataLine(DataLineLevel::warning, r.file, r.line, "error Er015: Material \"%ls\" was not loaded\n",
                    value.c_str());
}

// Compares whole words, ignoring case: "TRUE" matches "true", "tru" fails when the text runs out
// inside the loop, and "trues" fails the final length test.
bool equalsNoCase(const std::wstring& text, const wchar_t* word)
{
    size_t i = 0;
    for (; word[i]; ++i)
        if (i >= text.size() || std::towlower(text[i]) != std::towlower(word[i]))
            return false;
    return i == text.size();
}

// Any other word is logged and leaves isWeapon as it was.
void readIsWeapon(const EffectorsReader& r, const std::wstring& value, effector_def& def)
{
    if (equalsNoCase(value, L"true"))
        def.isWeapon = true;
    else if (equalsNoCase(value, L"false"))
        def.isWeapon = false;
    else
        logDataError(r.file, r.line, "Er207", "IsWeapon must be 'true' or 'false'\n");
}

void readPhysicalType(const EffectorsReader& r, const std::wstring& value, effector_def& def)
{
    // The position in this list is the number stored in physicalType, so Beam is 1 and
    // AreaOfEffect is 4. Reordering the names changes the stored meaning, and the loop's bound of
    // 5 must follow the length of the list. The match is case-sensitive.
    static const wchar_t* const names[] = {L"Instant", L"Beam", L"Bullet", L"Missile", L"AreaOfEffect"};
    for (int type = 0; type < 5; ++type) {
        if (value == names[type]) {
            def.physicalType = type;
            return;
        }
    }
    logDataError(r.file, r.line, "Er014", "Invalid physical type \"%ls\"\n", value.c_str());
}

// Range, PotentialDamage, ProjectileSpeed: the first one counts.
void readFormula(const EffectorsReader& r, const std::wstring& key, const std::wstring& value,
                 std::unique_ptr<Formula>& formula)
{
    // For PotentialDamage the formula may also have come from Flag:AlwaysRetarget, so that key
    // after the flag is refused here, just as readFlag refuses the opposite order.
    if (formula) {
        logDataError(r.file, r.line, "Er013", "%ls specified more than once\n", key.c_str());
        return;
    }
    formula = std::make_unique<Formula>(makeFormula(value));
}

// Flag: AlwaysRetarget makes the potential damage 2 to the 32nd; other words mean nothing yet.
bool readFlag(const EffectorsReader& r, const std::wstring& value, effector_def& def)
{
    // False makes readListEndingKey return before it resets the mode, so an unknown flag word
    // leaves an open value list open.
    if (value != L"AlwaysRetarget")
        return false;
    if (def.potentialDamage)
        logDataError(r.file, r.line, "Er013", "Cannot use Flag:AlwaysRetarget in combination with PotentialDamage\n");
    else
        def.potentialDamage = std::make_unique<Formula>(makeConstantFormula(4294967296.f));
    // True even after the conflict was logged: the word was recognised, so the key still ends an
    // open list.
    return true;
}

void readFunctionList(const EffectorsReader& r, const std::wstring& value, const effector_def& def,
                      std::vector<TargetWeigher>& list)
{
    std::vector<std::wstring> parts;
    // Splitting only outside parentheses keeps a function's argument list together with its name.
    splitOutsideBrackets(value, L'(', L')', parts);
    // Sized before binding, so each part fills its own slot by index. Assigning also means that a
    // repeated CanAttack or AutoAttack key replaces the earlier list instead of extending it.
    list.assign(parts.size(), TargetWeigher{});
    for (size_t i = 0; i < parts.size(); ++i)
        bindTargetWeigher(r.file, r.line, def, parts[i], list[i]);
}

// Keys that leave the list mode as it is; true when the key was one of them.
bool readFunctionKey(EffectorsReader& r, const std::wstring& key, const std::wstring& value)
{
    // Needs a current definition; readKeyLine returns before dispatching here when there is none.
    effector_def& def = *r.current;
    if (key == L"CanAttack")
        readFunctionList(r, value, def, def.canAttack);
    else if (key == L"AutoAttack")
        readFunctionList(r, value, def, def.autoAttack);
    else if (key == L"OnFire")
        bindOnFire(r.file, r.line, def, value, def.onFire);
    else if (key == L"Tick")
        bindTick(r.file, r.line, def, value, def.tick);
    else if (key == L"Progress")
        bindProgress(r.file, r.line, def, value, def.progress);
    else if (key == L"Sound")
        readSound(r, value, *def.gfx);
    else if (key == L"IsWeapon")
        readIsWeapon(r, value, def);
    else
        return false;
    // Reports that the key was known, not that its value was good; a bad value has already been
    // logged by its own reader.
    return true;
}

// Keys that end an open value list; true when the key was one of them.
bool readListEndingKey(EffectorsReader& r, const std::wstring& key, const std::wstring& value)
{
    effector_def& def = *r.current;
    // The definition's constructor creates gfx, so it exists before the first key is read.
    effector_gfx& gfx = *def.gfx;
    if (key == L"HitGfx")
        readParticles(r, value, gfx.hitGfx, gfx.hitScale);
    else if (key == L"FireGfx")
        readParticles(r, value, gfx.fireGfx, gfx.fireScale);
    else if (key == L"GfxColor")
        readColour(r, value, gfx);
    else if (key == L"GfxSize")
        readSize(r, value, gfx);
    else if (key == L"Material")
        readMaterial(r, value, gfx);
    else if (key == L"PhysicalType")
        readPhysicalType(r, value, def);
    else if (key == L"Range")
        readFormula(r, key, value, def.range);
    else if (key == L"PotentialDamage")
        readFormula(r, key, value, def.potentialDamage);
    else if (key == L"ProjectileSpeed")
        readFormula(r, key, value, def.projectileSpeed);
    else if (key != L"Flag" || !readFlag(r, value, def))
        return false;
    // Reached for rejected values too, so a misspelt PhysicalType still ends the list. It also
    // lifts the ignoring mode left by a Causes line with an unknown effect, after which
    // unrecognised keys are reported again.
    r.mode = Mode::normal;
    return true;
}

} // namespace

bool EffectorsReader::readOtherKey(const std::wstring& key, const std::wstring& value)
{
    // Tried first because it must see Flag before the catch-all below accepts it; otherwise
    // AlwaysRetarget would never take effect.
    if (readListEndingKey(*this, key, value))
        return true;
    // Any other flag word is accepted and means nothing.
    return key == L"Flag" || readFunctionKey(*this, key, value);
}
