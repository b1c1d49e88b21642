// Reading an empire's save section across the file versions, and the fix-ups that wait for every empire.
#include <algorithm>
#include <memory>

#include "app/session_state.h"
#include "empire/diplomacy/ITreaty.h"
#include "empire/diplomacy/internal/diplomacy_types.h"
#include "empire/diplomacy/internal/treaty_save.h"
#include "empire/internal/empire_jobs.h"
#include "empire/empire.h"
#include "empire/empire_commands.h"
#include "empire/empire_registry.h"
#include "empire/empire_save_parts.h"
#include "empire/internal/empire_ai_calls.h"
#include "empire/research/research_web.h"
#include "empire/traits.h"
#include "foundation/post_object_tree.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "foundation/text_convert.h"
#include "script/module_data.h"
#include "script/script_state.h"
#include "universe/design_link.h"

namespace {

// What changed in the empire section, by file version.
constexpr int32_t versionWithSettings = 3;
constexpr int32_t versionWithShipSet = 19;
constexpr int32_t versionWithMessageDetails = 33;
constexpr int32_t versionWithRaceTexts = 35; // also the masks, and the traits
constexpr int32_t versionWithMetMask = 37;
constexpr int32_t versionWithEnemyMask = 38; // also the full statistics
constexpr int32_t versionWithFlag = 40;
constexpr int32_t versionWithLooks = 49;     // empire flags, portrait, background, the message counter
constexpr int32_t versionWithColonizing = 50;

constexpr uint8_t moreTreaties = 1;
constexpr uint8_t endOfTreaties = 255;

// Sets the loading empire's relation about another once every empire is listed; war marks both enemy masks.
class LoadRelation : public PostObjectTreeStep {
public:
    LoadRelation(empire* loading, uint8_t other, bool alliedWith, bool warWith)
        : e(loading), otherID(other), allied(alliedWith), atWar(warWith) {}
    void run() override
    {
        empire* other = getEmpireByID(otherID);
        if (!other || other == invalidEmpire())
            throw SaveFileError(5, "Invalid empire referenced in empire relations");
        EmpireRelation& relation = empire::lockRelation(e, other);
        relation.allied = allied;
        relation.atWar = atWar;
        empire::unlockRelations(e);
        if (atWar) {
            e->enemyMask.fetch_or(other->mask);
            other->enemyMask.fetch_or(e->mask);
        }
    }

private:
    empire* e;
    uint8_t otherID;
    bool allied, atWar;
};

// Attaches the script AI with its saved state once the objects it may refer to exist.
class LoadAIData : public PostObjectTreeStep {
public:
    LoadAIData(empire* loading, std::string moduleName, std::string typeName, void* savedState)
        : e(loading), module(std::move(moduleName)), type(std::move(typeName)), reader(savedState) {}
    ~LoadAIData() override { releaseServerHandle(reader, "XMLReader"); }
    void run() override { e->attachAI(module, type, reader); }

private:
    empire* e;
    std::string module, type;
    void* reader; // one reference, dropped with the step
};

std::wstring readText(SaveFileReader& in)
{
    std::wstring text;
    readSaveString(text, in);
    return text;
}

std::set<uint32_t> readUidSet(SaveFileReader& in)
{
    const uint32_t count = in.read<uint32_t>();
    in.requireBytes(uint64_t(count) * 4);
    std::set<uint32_t> set;
    for (uint32_t i = 0; i < count; ++i)
        set.insert(in.read<uint32_t>());
    return set;
}

} // namespace

class EmpireSectionReader {
public:
    EmpireSectionReader(empire& loading, SaveFileReader& file) : e(loading), in(file), version(file.version()) {}

    void identity()
    {
        e.name = readText(in);
        if (version >= versionWithRaceTexts) {
            e.raceName = readText(in);
            e.raceDescription = readText(in);
            e.raceHistory = readText(in);
        }
        e.ID = readSaveByte(in);
        if (e.name.empty())
            throw SaveFileError(3, "Invalid Empire Name");
        const uint8_t bits = in.read<uint8_t>();
        e.playerControlled = (bits & 1) != 0;
        e.valid = (bits & 2) != 0;
        e.reserved = (bits & 4) != 0;
        e.empireFlags = version >= versionWithLooks ? in.read<uint32_t>() : 0u;
        e.color = in.read<uint32_t>();
        if (version >= versionWithShipSet)
            e.shipSet = readText(in);
        e.flag = version >= versionWithFlag ? in.read<uint32_t>() : 0u;
        e.portrait = version >= versionWithLooks ? in.read<uint32_t>() : 0u;
        e.background = version >= versionWithLooks ? in.read<uint32_t>() : 0u;
    }

    // Files before the masks were saved give the empire the next free bit, as listing a new one does.
    void masks()
    {
        if (version < versionWithRaceTexts) {
            const uint32_t bit = takeNextMaskBit();
            e.mask = bit;
            e.visibilityMask = bit;
            e.metMask = bit | getSpecialEmpireMask();
        } else {
            e.mask = in.read<uint32_t>();
            e.visibilityMask = in.read<uint32_t>();
        }
        e.enemyMask = version >= versionWithEnemyMask ? in.read<uint32_t>() : 0u;
        e.metMask = version >= versionWithMetMask ? in.read<uint32_t>() : 0xFFFFFFFFu;
    }

    void stats()
    {
        const unsigned count = in.read<uint16_t>();
        const bool full = version >= versionWithEnemyMask;
        in.requireBytes(uint64_t(count) * (full ? 57 : 5));
        for (unsigned i = 0; i < count; ++i) {
            const std::wstring* statName = readCommonStringRef(in);
            auto stat = std::make_unique<empire::EmpireStat>(*statName);
            if (full) {
                for (double* value : {&stat->value, &stat->gained, &stat->lost, &stat->demand, &stat->gainRate,
                                      &stat->lossRate, &stat->demandRate})
                    *value = in.read<double>();
            } else {
                stat->value = in.read<float>();
            }
            insertStat(std::move(stat));
        }
    }

    void settings()
    {
        if (version < versionWithSettings)
            return;
        for (unsigned count = in.read<uint16_t>(); count > 0; --count) {
            const std::wstring* settingName = readCommonStringRef(in);
            e.storeSetting(*settingName, in.read<float>());
        }
    }

    void messages();
    void relationsAndTraits();
    void treaties()
    {
        for (uint8_t marker = in.read<uint8_t>(); marker != endOfTreaties; marker = in.read<uint8_t>()) {
            if (marker != moreTreaties)
                throw SaveFileError(5, "Invalid treaty identifier");
            loadTreaty(e, in);
        }
    }
    void scriptAI();

private:
    // Stats are kept in name order; a name repeated in the file keeps its last values.
    void insertStat(std::unique_ptr<empire::EmpireStat> stat)
    {
        auto at = std::lower_bound(e.stats.begin(), e.stats.end(), stat->name,
                                   [](const auto& held, const std::wstring& key) { return held->name < key; });
        if (at != e.stats.end() && (*at)->name == stat->name)
            *at = std::move(stat);
        else
            e.stats.insert(at, std::move(stat));
    }

    empire& e;
    SaveFileReader& in;
    const int32_t version;
};

void EmpireSectionReader::messages()
{
    const unsigned count = in.read<uint16_t>();
    e.messageCounter = version >= versionWithLooks ? in.read<uint32_t>() - count : 0u;
    for (unsigned i = 0; i < count; ++i) {
        const std::wstring text = readText(in);
        std::string category = "misc";
        int32_t priority = 0, time = -1;
        if (version >= versionWithMessageDetails) {
            category = toNarrow(*readCommonStringRef(in));
            priority = in.read<int32_t>();
            time = in.read<int32_t>();
        }
        if (!text.empty())
            e.addMessage(text, category, priority, time);
    }
    e.lastMessage = in.read<double>();
}

void EmpireSectionReader::relationsAndTraits()
{
    for (unsigned count = in.read<uint16_t>(); count > 0; --count) {
        const uint8_t otherID = readSaveByte(in);
        const bool allied = in.read<uint8_t>() != 0;
        const bool atWar = in.read<uint8_t>() != 0;
        addPostLoadStep(std::make_unique<LoadRelation>(&e, otherID, allied, atWar));
    }
    if (version >= versionWithRaceTexts) {
        for (unsigned count = in.read<uint16_t>(); count > 0; --count)
            if (ITrait* trait = findTrait(readText(in)))
                e.traits[trait->id] = trait;
        e.updateTraitValues();
    }
    if (version >= versionWithColonizing) {
        e.colonizing = readUidSet(in);
        e.claimedColonizeTargets = readUidSet(in);
    }
}

// The state is handed to the AI only after the object tree stands, through a step that owns the reader.
void EmpireSectionReader::scriptAI()
{
    if (in.read<uint8_t>() == 0)
        return;
    std::string module, type;
    readSaveStringNarrow(module, in);
    readSaveStringNarrow(type, in);
    const uint32_t length = in.read<uint32_t>();
    if (length == 0) {
        e.attachAI(module, type, nullptr);
        return;
    }
    if (length > in.bytesLeft())
        throw SaveFileError(4, "Unexpected end of file within mass data");
    std::string data(length, '\0');
    in.readExact(data.data(), length);
    void* reader = scriptState.moduleDataStreams.openReader ? scriptState.moduleDataStreams.openReader(std::move(data)) : nullptr;
    addPostLoadStep(std::make_unique<LoadAIData>(&e, std::move(module), std::move(type), reader));
}

namespace {

// The section in its order, into the empire being constructed.
void readSection(empire& e, SaveFileReader& in)
{
    EmpireSectionReader section(e, in);
    section.identity();
    section.masks();
    e.researchWeb = std::make_unique<research::CWeb>(e, in);
    e.emperor.name = readText(in);
    section.stats();
    section.settings();
    EmpireSaveParts& parts = *empireSaveParts;
    parts.loadDesigns(e, in);
    if (in.version() > 28)
        parts.loadForeignHulls(e, in);
    parts.loadBuildLists(e, in);
    section.messages();
    section.relationsAndTraits();
    section.treaties();
    section.scriptAI();
}

} // namespace

// A damaged section throws part-way. A constructor that throws never reaches the destructor, so the references
// read so far (designs, treaties, proposals) are dropped here as the destructor would drop them.
empire::empire(SaveFileReader& in) : ObjectOwner(this), lastDesignUpdate(currentGameTime()), lastStatRoll(currentGameTime())
{
    formulaSpaces.setSpace(&techVariables, L"Techs");
    formulaSpaces.setSpace(&traitVariables, L"Traits");
    try {
        readSection(*this, in);
    } catch (...) {
        for (hull_list* design : designs)
            designLink->drop(design);
        designs.clear();
        foreignHulls.clear(); // listed in `designs` too
        for (ITreaty* treaty : treaties)
            treaty->drop();
        treaties.clear();
        for (auto& [other, treaty] : proposals)
            if (treaty)
                treaty->drop();
        proposals.clear();
        throw;
    }
    // Which parts the empire may build is not in the file: it follows from the technology levels and traits just
    // read. This session's definitions were read anew and know no empire yet, and no research step may finish for
    // minutes, so the designer and the design scripts would find nothing to build. The first computation posts
    // no unlock to the log, as for a new empire.
    updateSubSystems();
}
