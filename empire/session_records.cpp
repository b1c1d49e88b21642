// The empires a joining client learns of: the set-up records, the spectator empire and the player's empire state.
#include "empire/session_records.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "empire/empire_wire.h"
#include "empire/internal/spectator_slot.h"
#include "empire/research/internal/CNetworkedWeb.h"
#include "empire/research/internal/research_sync.h"
#include "empire/research/research_web.h"
#include "empire/traits.h"
#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"

namespace {

// The flags byte of a set-up record.
constexpr uint8_t recordValid = 1, recordAI = 2, recordReserved = 4;

// The least each entry of a counted list takes on the wire. A count is checked against the bits left before
// anything is made or looped: a peer's count of four billion must not cost four billion turns.
constexpr size_t leastTextBits = 8; // an empty text is its count byte alone
constexpr size_t uidBits = 32;
constexpr size_t leastSettingBits = leastTextBits + 32;
constexpr size_t relationBits = 8 + 16;

// True when `count` entries of at least `leastBits` each can still follow. Otherwise the message is cut there:
// the read position goes to the end, so that every later read of it fails too.
bool countFits(BitStream& in, size_t count, size_t leastBits)
{
    if (count <= in.GetNumberOfUnreadBits() / leastBits)
        return true;
    in.SetReadOffset(in.GetNumberOfBitsUsed());
    return false;
}

// One set-up record as read, before anything is made of it.
struct SetupRecord {
    uint8_t id = 0, flags = 0;
    uint32_t color = 0, mask = 0;
    std::wstring name, emperorName, playerName, shipSet, raceName, raceDescription, raceHistory;
    uint32_t flag = 0, portrait = 0, background = 0;
    std::vector<ITrait*> traits; // the known ones only
};

uint8_t recordFlags(const empire& e)
{
    return uint8_t((e.isValid() ? recordValid : 0) | (e.isAI() ? recordAI : 0) | (e.isReserved() ? recordReserved : 0));
}

void writeRecordTexts(BitStream& out, const empire& e)
{
    const std::wstring playerName = e.getPlayerName();
    for (const std::wstring* text : {&e.name, &e.emperor.name, &playerName, &e.shipSet, &e.raceName,
                                     &e.raceDescription, &e.raceHistory})
        writeWideString(out, *text);
}

void writeRecordTraits(BitStream& out, const empire& e)
{
    RWLockGuard hold(e.memberLock(lockTraits), false);
    const uint16_t count = uint16_t(std::min<size_t>(e.traits.size(), 0xFFFF));
    out.Write(count);
    auto at = e.traits.begin();
    for (uint16_t i = 0; i < count; ++i, ++at)
        writeWideString(out, at->first);
}

bool readRecordTexts(BitStream& in, SetupRecord& r)
{
    for (std::wstring* text : {&r.name, &r.emperorName, &r.playerName, &r.shipSet, &r.raceName, &r.raceDescription,
                               &r.raceHistory})
        if (!readWideString(in, *text))
            return false;
    return true;
}

// Trait names this client does not know are read past.
bool readRecordTraits(BitStream& in, SetupRecord& r)
{
    uint16_t count = 0;
    if (!in.Read(count) || !countFits(in, count, leastTextBits))
        return false;
    std::wstring id;
    for (uint16_t i = 0; i < count; ++i) {
        id.clear();
        if (!readWideString(in, id))
            return false;
        if (ITrait* trait = findTrait(id))
            r.traits.push_back(trait);
    }
    return true;
}

bool readSetupRecord(BitStream& in, SetupRecord& r)
{
    return in.Read(r.id) && in.Read(r.flags) && in.Read(r.color) && in.Read(r.mask) && readRecordTexts(in, r) &&
           in.Read(r.flag) && in.Read(r.portrait) && in.Read(r.background) && readRecordTraits(in, r);
}

// The no-empire ID would read back as no empire, and the spectator's is this client's own.
bool isTakenEmpireID(uint8_t id)
{
    return id == noEmpireID || id == spectatorEmpireId || getEmpireByID(id) != invalidEmpire();
}

void applySetupRecord(empire& e, SetupRecord& r)
{
    e.ID = r.id;
    e.setValid((r.flags & recordValid) != 0);
    e.playerControlled = (r.flags & recordAI) == 0;
    e.setReserved((r.flags & recordReserved) != 0);
    e.color = r.color;
    // Like every new empire, it sees and has met itself and the special empires.
    e.mask = r.mask;
    e.visibilityMask = r.mask | getSpecialEmpireMask();
    e.setMetMask(r.mask | getSpecialEmpireMask());
    e.name = std::move(r.name);
    e.emperor.name = std::move(r.emperorName);
    e.setPlayerName(r.playerName);
    e.shipSet = std::move(r.shipSet);
    e.raceName = std::move(r.raceName);
    e.raceDescription = std::move(r.raceDescription);
    e.raceHistory = std::move(r.raceHistory);
    e.flag = r.flag, e.portrait = r.portrait, e.background = r.background;
    RWLockGuard hold(e.memberLock(lockTraits), true);
    for (ITrait* trait : r.traits)
        e.traits[trait->id] = trait;
}

uint32_t everyEmpireBit()
{
    uint32_t bits = 0;
    for (int i = 0, n = getEmpireCount(); i < n; ++i)
        bits |= getEmpire(i)->getMask();
    return bits;
}

// The placeholder's constructor draws no ID, name or colour from the game's pools.
std::unique_ptr<empire> makeSpectatorEmpire()
{
    auto spectator = std::make_unique<empire>(empire::PlaceholderTag{});
    spectator->ID = spectatorEmpireId;
    spectator->name = L"Spectator";
    spectator->emperor.name = L"You";
    spectator->setValid(false);
    spectator->playerControlled = true;
    spectator->seeAll = true;
    spectator->mask = 0;
    spectator->visibilityMask = invalidEmpire()->visibilityMask.load();
    spectator->setMetMask(everyEmpireBit());
    spectator->updateTraitValues();
    return spectator;
}

void writeUidSet(BitStream& out, const std::set<uint32_t>& uids)
{
    out.Write(uint32_t(uids.size()));
    for (uint32_t uid : uids)
        out.Write(uid);
}

// Adds to what the set holds. A count the message cannot hold adds nothing.
bool readUidSet(BitStream& in, std::set<uint32_t>& uids)
{
    uint32_t count = 0;
    if (!in.Read(count) || !countFits(in, count, uidBits))
        return false;
    uint32_t uid = 0;
    for (uint32_t i = 0; i < count && in.Read(uid); ++i)
        uids.insert(uid);
    return true;
}

void writeColonizing(BitStream& out, const empire& e)
{
    RWLockGuard hold(e.memberLock(lockColonizing), false);
    writeUidSet(out, e.colonizing);
    writeUidSet(out, e.claimedColonizeTargets);
}

bool readColonizing(BitStream& in, empire& e)
{
    RWLockGuard hold(e.memberLock(lockColonizing), true);
    return readUidSet(in, e.colonizing) && readUidSet(in, e.claimedColonizeTargets);
}

void writeResearchWeb(BitStream& out, const empire& e)
{
    RWLockGuard hold(e.memberLock(lockResearch), false);
    research::writeWebItems(out, *e.researchWeb);
}

// Only a client's mirror takes the host's web: any other web would read none of it, and every later field would
// be read from the middle of the web's items.
bool readResearchWeb(BitStream& in, empire& e)
{
    if (!dynamic_cast<const research::CNetworkedWeb*>(e.researchWeb.get()))
        return false;
    research::readWebItems(in, e);
    e.updateSubSystems();
    return true;
}

} // namespace

// The parts of the player's empire state kept in the empire's private members.
class PlayerEmpireState {
public:
    static void writeSettings(BitStream& out, const empire& e)
    {
        RWLockGuard hold(e.memberLock(lockSettings), false);
        const uint16_t count = uint16_t(std::min<size_t>(e.settings.size(), 0xFFFF));
        out.Write(count);
        for (uint16_t i = 0; i < count; ++i) {
            writeWideString(out, e.settings[i].name);
            out.Write(e.settings[i].value);
        }
    }

    // By the other's ID, as every peer walks them.
    static void writeRelations(BitStream& out, const empire& e)
    {
        RWLockGuard hold(e.memberLock(lockRelations), false);
        std::vector<std::pair<const empire*, EmpireRelation>> sorted(e.relations.begin(), e.relations.end());
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto& a, const auto& b) { return ByEmpireID()(a.first, b.first); });
        const uint8_t count = uint8_t(std::min<size_t>(sorted.size(), 0xFF));
        out.Write(count);
        for (uint8_t i = 0; i < count; ++i) {
            writeEmpireRef(out, sorted[i].first);
            out.Write(uint16_t((sorted[i].second.allied ? 1 : 0) | (sorted[i].second.atWar ? 0x100 : 0)));
        }
    }

    // storeSetting, not setSetting: on the player's own empire the latter would send the value back to the host.
    static bool readSettings(BitStream& in, empire& e)
    {
        uint16_t count = 0;
        if (!in.Read(count) || !countFits(in, count, leastSettingBits))
            return false;
        std::wstring name;
        for (uint16_t i = 0; i < count; ++i) {
            float value = 0;
            name.clear();
            if (!readWideString(in, name) || !in.Read(value))
                return false;
            e.storeSetting(name, value);
        }
        return true;
    }

    // A pair naming an empire this client does not know is read past.
    static bool readRelations(BitStream& in, empire& e)
    {
        uint8_t count = 0;
        if (!in.Read(count) || !countFits(in, count, relationBits))
            return false;
        RWLockGuard hold(e.memberLock(lockRelations), true);
        for (uint8_t i = 0; i < count; ++i) {
            empire* other = nullptr;
            uint16_t flags = 0;
            if (!readEmpireRef(in, other) || !in.Read(flags))
                return false;
            if (!other || other == invalidEmpire())
                continue;
            EmpireRelation& relation = e.relations[other];
            relation.allied = (flags & 0xFF) != 0;
            relation.atWar = (flags >> 8) != 0;
        }
        return true;
    }
};

void writeEmpireSetupRecord(BitStream& out, const empire& e)
{
    out.Write(e.ID);
    out.Write(recordFlags(e));
    out.Write(e.color);
    out.Write(e.mask);
    writeRecordTexts(out, e);
    for (uint32_t value : {e.flag, e.portrait, e.background})
        out.Write(value);
    writeRecordTraits(out, e);
}

// The whole record is read before anything is made, so that a cut record makes nothing and a refused one leaves
// the stream at the next record.
bool readEmpireSetupRecord(BitStream& in)
{
    SetupRecord record;
    if (!readSetupRecord(in, record) || isTakenEmpireID(record.id))
        return false;
    auto made = std::make_unique<empire>();
    applySetupRecord(*made, record);
    made->updateTraitValues();
    if (!registerEmpire(made.get(), true))
        return false;
    made.release(); // listed: clearEmpires frees it
    return true;
}

empire& spectatorEmpire()
{
    if (empire* held = heldSpectatorEmpire())
        return *held;
    return *holdSpectatorEmpire(makeSpectatorEmpire());
}

void writePlayerEmpireState(BitStream& out, empire& e)
{
    writeResearchWeb(out, e);
    writeColonizing(out, e);
    PlayerEmpireState::writeSettings(out, e);
    PlayerEmpireState::writeRelations(out, e);
}

bool readPlayerEmpireState(BitStream& in, empire& e)
{
    return readResearchWeb(in, e) && readColonizing(in, e) && PlayerEmpireState::readSettings(in, e) &&
           PlayerEmpireState::readRelations(in, e);
}
