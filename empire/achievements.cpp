// The achievement list: its loader, and awarding and advancing achievements.
#include "empire/achievements.h"

#include <irrlicht/IVideoDriver.h>
#include <irrlicht/IXMLReader.h>
#include <irrlicht/IrrlichtDevice.h>

#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "app/data_discovery.h"
#include "app/process_state.h"
#include "empire/empire_state.h"
#include "empire/internal/achievement_list.h"
#include "foundation/date_text.h"
#include "foundation/localisation.h"
#include "foundation/log.h"
#include "foundation/string_helpers.h"
#include "foundation/text_convert.h"
#include "foundation/xml_files.h"

namespace {

// Loads achievements from XML into one shared list and unlocks them as progress reaches its
// target. The vector owns the records and gives each its position, while the map only points into
// them. Progress and the unlocked flag are atomic, and achievementsLock guards the unlock itself
// and the time text. Loading and clearing take no lock, so they must run while no other thread
// uses the list or holds a record.
struct AchievementList {
    std::vector<std::unique_ptr<Achievement>> records; // file order
    std::map<std::wstring, Achievement*> byId;         // a repeated id names its last record
};

AchievementList& list()
{
    // Built on first use, so it is ready whatever the order in which other static objects start.
    static AchievementList achievements;
    return achievements;
}

std::wstring attribute(irr::io::IXMLReader& xml, const wchar_t* name)
{
    const wchar_t* value = xml.getAttributeValue(name);
    return value ? value : L"";
}

// The driver caches textures by path, so a picture named by several achievements loads once.
irr::video::ITexture* loadPicture(irr::io::IXMLReader& xml, const wchar_t* name)
{
    irr::video::IVideoDriver* driver = appState.engineDevice ? appState.engineDevice->getVideoDriver() : nullptr;
    const std::wstring path = attribute(xml, name);
    if (!driver || path.empty())
        return nullptr;
    return driver->getTexture(resolveDataPath(toNarrow(path)).c_str());
}

// Stores the positions of three particular achievements in empireState, so they can be awarded by
// number without a lookup. With a repeated id the last record wins, as in byId.
void keepPosition(const Achievement& record)
{
    static const std::pair<const wchar_t*, std::atomic<int32_t>*> kept[] = {
        {L"DEST_STAR", &empireState.destStarAchievement},
        {L"CARRIER_PARADOX", &empireState.carrierParadoxAchievement},
        {L"PLANETENGINE", &empireState.planetEngineAchievement},
    };
    for (const auto& [id, position] : kept)
        if (record.id == id)
            position->store(record.numId);
}

void addAchievement(irr::io::IXMLReader& xml)
{
    auto record = std::make_unique<Achievement>();
    record->id = attribute(xml, L"id");
    record->name = translate(attribute(xml, L"name"));
    record->desc = translate(attribute(xml, L"desc"));
    record->targetProgress = parseInt(attribute(xml, L"target"));
    record->lockedImage = loadPicture(xml, L"locked");
    record->unlockedImage = loadPicture(xml, L"unlocked");
    AchievementList& all = list();
    // The size before the push is the record's index: the first gets 0, the number getAchievement
    // expects.
    record->numId = int32_t(all.records.size());
    // The pointer outlives the move below and later growth of the vector, since only the
    // unique_ptr moves, not the record.
    all.byId[record->id] = record.get();
    keepPosition(*record);
    all.records.push_back(std::move(record));
}

} // namespace

Mutex& achievementsLock()
{
    static Mutex lock;
    return lock;
}

void loadAchievements(irr::io::IXMLReader* reader)
{
    if (!reader)
        return;
    // Positions start again at 0, and pointers to the old records become invalid. A null reader
    // has already returned, leaving the old list in place.
    clearAchievements();
    while (reader->read())
        if (reader->getNodeType() == irr::io::EXN_ELEMENT && std::wstring_view(reader->getNodeName()) == L"achievement")
            addAchievement(*reader);
}

void loadAchievementFile(const std::string& path)
{
    irr::io::IXMLReader* reader = createXmlReaderFromFile(path);
    if (!reader)
        return;
    loadAchievements(reader);
    reader->drop();
    // Junk (random bytes, another kind of file) reads as an XML file without elements: a line, not silence.
    if (getAchievementCount() == 0)
        logDataError(path.c_str(), 1, "AC001", "The file defines no achievement");
}

void clearAchievements()
{
    AchievementList& all = list();
    // The map goes first, so it never points at freed records.
    all.byId.clear();
    all.records.clear();
}

unsigned getAchievementCount() { return unsigned(list().records.size()); }

Achievement* getAchievement(int position)
{
    const auto& records = list().records;
    // The sign is tested before the cast, which would turn -1 into a huge index.
    return position < 0 || size_t(position) >= records.size() ? nullptr : records[size_t(position)].get();
}

Achievement* findAchievement(const std::wstring& id)
{
    const auto& byId = list().byId;
    const auto at = byId.find(id);
    return at == byId.end() ? nullptr : at->second;
}

std::wstring getAchievementUnlockTime(const Achievement& achievement)
{
    // achieve may be writing this text on another thread, so the copy is made under the lock.
    std::lock_guard<Mutex> hold(achievementsLock());
    return achievement.unlockTime;
}

void achieve(int position)
{
    Achievement* record = getAchievement(position);
    if (!record || record->unlocked.load(std::memory_order_acquire))
        return;
    // Tested again under the lock: two threads reaching the target together unlock it once, with one time.
    std::lock_guard<Mutex> hold(achievementsLock());
    // Relaxed is enough here, because the lock already orders this read after an earlier unlock.
    if (record->unlocked.load(std::memory_order_relaxed))
        return;
    record->unlockTime = formatDateTime();
    // Trims any overshoot: progress 11 towards a target of 10 is stored as 10.
    record->progress.store(record->targetProgress);
    record->queuedMessage = true;
    // Stored last with release, so a thread that sees true through an acquire load also sees the
    // time and progress written above.
    record->unlocked.store(true, std::memory_order_release);
}

void progressAchievement(int position, int amount)
{
    Achievement* record = getAchievement(position);
    if (!record || record->unlocked.load(std::memory_order_acquire))
        return;
    // Widened, so that a huge amount cannot wrap the sum past the target.
    const int64_t reached = int64_t(record->progress.fetch_add(amount)) + amount;
    // With target 10 and progress 8, an amount of 3 reaches 11 and unlocks. Concurrent callers
    // each test their own sum, so whichever crosses the target calls achieve.
    if (reached >= record->targetProgress)
        achieve(position);
}

bool isAchieved(int position)
{
    const Achievement* record = getAchievement(position);
    // A position outside the list counts as achieved, so a caller that checks here first does not
    // try to award it.
    return !record || record->unlocked.load(std::memory_order_acquire);
}

std::vector<std::unique_ptr<Achievement>>& achievementRecords() { return list().records; }
