// One empire's record: identity, masks, relations, statistics, settings, traits and the locks that guard them.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "empire/alter_hook.h"
#include "foundation/mutex.h"
#include "foundation/named_registry.h"
#include "foundation/named_values.h"
#include "empire/build_priorities.h"
#include "foundation/rwlock.h"
#include "universe/object_owner.h"

class empire;
class generic_object;
class solarSystem;
class ITrait;
class ITreaty;
class FleetAI;
class hull_list;
class empJob;
class empCommand;
class build_priorities;
class SubSystemDef;
class SaveFileWriter;
class SaveFileReader;
struct diplomacyMessage;
namespace research {
class IWeb;
}
namespace AngelScript {
class asIScriptObject;
class asIScriptFunction;
}

// The member locks, by the collection each guards. An operation holds one at a time unless it says otherwise;
// where two are needed, traits come before formula variables, and a system's lock before relations.
enum EmpireLock : unsigned char {
    lockStats = 0,          // stats, lastStatRoll
    lockSettings = 1,       // settings
    lockJobs = 2,           // jobs
    lockCommands = 3,       // queued commands
    lockRelations = 4,      // relations
    lockObjects = 5,        // owned objects
    lockFleets = 6,         // fleets, fleetCounter
    lockFormulaVars = 7,    // formulaSpaces and its children
    lockDesigns = 8,        // designs, lastDesignUpdate, lastHullChange, designCursor
    lockResearch = 9,       // the research web
    lockMessages = 10,      // the message log, lastMessage, messageCounter
    lockUnused = 11,        // taken by nothing
    lockSubSysLevels = 12,  // unlocked subsystems
    lockBuildLists = 13,    // build lists
    lockTreaties = 14,      // treaties, proposals, treatiesChanged
    lockRestrictions = 15,  // layout restrictions
    lockColonizing = 16,    // colonizing, claimedColonizeTargets
    lockPlayerName = 17,    // playerName
    lockTraits = 18,        // traits, traitTags
    lockDefenseNeeds = 19,  // defenseNeeds
    lockScouting = 20,      // scouting
    empireLockCount = 21
};

// What an empire keeps about one other empire. A's record about B and B's about A are separate.
struct EmpireRelation {
    bool allied = false;
    bool atWar = false;
};

// Orders empires by ID, so that what is kept per other empire is walked (and sent, and saved) in the same order
// in every process.
struct ByEmpireID {
    bool operator()(const empire* a, const empire* b) const;
};

// The head of an empire (script type `Emperor`).
struct Emperor {
    std::wstring name;
    const std::wstring& getName() const { return name; }
};

// What an empire has in a system and what the others have there (script value type `SysPresence`): unit counts
// and strengths, by how the empire stands with their owners.
struct SysPresence {
    float us = 0, allies = 0, neutrals = 0, enemies = 0;
    float usStr = 0, alliesStr = 0, neutralsStr = 0, enemiesStr = 0;
};

// The longest an empire's message log grows: the oldest entries go first.
constexpr size_t maxLoggedMessages = 1001;

// Stat operation codes.
enum StatOp : int { statSet = 0, statAdd, statSubtract, statMultiply, statDivide, statMax, statMin };

// A player, computer or special empire. Made with `new` and deleted only by clearEmpires; everyone else keeps a
// raw pointer. Plain fields are set while empires are set up; the rest name the member lock that guards them.
// The universe's objects reach their owner through ObjectOwner (the overrides at the end of the public part).
class empire : public ObjectOwner {
public:
    // One named statistic. Changes of one stat serialise on its statLock while lockStats is held for reading;
    // creation and the rate roll hold lockStats for writing.
    struct EmpireStat {
        explicit EmpireStat(std::wstring_view statName) : name(statName) {}
        std::wstring name;
        double value = 0, gained = 0, lost = 0, demand = 0;
        double gainRate = 0, lossRate = 0, demandRate = 0; // per game second over the last roll interval
        Mutex statLock;
    };
    // A message log entry.
    struct Message {
        uint32_t number; // from messageCounter
        std::wstring text;
        std::string category;
        int priority;
        double time;
    };
    // How much defence the empire wants in a system.
    struct DefenseNeed {
        float enemyStrength;
        float ownStrength;
        float responding = 0; // strength already sent in answer
    };
    // An unlocked subsystem definition and its level (script `empSysData`).
    struct curSysLevel {
        const SubSystemDef* type;
        float level;
    };

    // Draws the next empire ID, a name from the name pool and a colour from the colour pool; every mask 0 but
    // metMask, which holds the special empires. The caller sets the masks and the ID and registers the empire.
    empire();
    ~empire();
    empire(const empire&) = delete;
    empire& operator=(const empire&) = delete;

    // The placeholder that every failed lookup yields: "INVALID", not valid, the no-empire ID. Draws nothing.
    struct PlaceholderTag {};
    explicit empire(PlaceholderTag);
    // The load constructor: one empire section of a save, not listed yet (the load driver lists it). Draws no ID,
    // name or colour. Queues the fix-ups that need every empire and the object tree (relations, foreign hulls,
    // the script AI's state, treaties). Throws SaveFileError: {3, "Invalid Empire Name"}, code 4 on a short file,
    // code 5 on a bad reference.
    explicit empire(SaveFileReader& in);
    // Writes the empire's save section. The texts it refers to must have been interned before the common-string
    // section was written (internSaveTexts). The save driver's thread, with processing paused.
    void save(SaveFileWriter& out) const;
    // Interns every text that save writes as a common-string reference.
    void internSaveTexts() const;

    // --- Member locks.
    // Releases whatever the guard holds, then takes lock `id` in that mode into it.
    void lockMember(RWLockGuard& guard, EmpireLock id, bool write) const;
    RWLock& memberLock(EmpireLock id) const { return memberLocks[id]; }

    // --- Relations and masks. Masks change only by atomic OR and AND-NOT: processing threads read them unlocked.
    // The record about `other`, created zeroed on first use; it stays valid while this empire lives.
    EmpireRelation& getRelation(const empire* other);
    // The same record, returned with lockRelations held for writing until unlockRelations.
    static EmpireRelation& lockRelation(empire* owner, const empire* other);
    static void unlockRelations(empire* owner);
    // True for itself, else the allied flag of the record about `other`.
    bool isAllied(const empire* other) const;
    bool isEnemy(const empire* other) const;
    bool hasMet(const empire* other) const;
    bool hasVisibility(const empire* other) const;
    uint32_t getMask() const { return mask; }
    uint32_t getMetMask() const { return metMask.load(std::memory_order_relaxed); }
    // The updating thread only (the meeting job, loading).
    void setMetMask(uint32_t bits) { metMask.store(bits, std::memory_order_relaxed); }
    // Queues a meeting job for the bits not met yet; nothing changes until the empire's next update.
    void addMet(const empire* other);
    void addMet(uint32_t bits);
    void addVisibility(const empire* other);
    void removeVisibility(const empire* other);
    void addEnemy(const empire* other);
    void removeEnemy(const empire* other);

    bool isValid() const override { return valid.load(std::memory_order_relaxed); }
    void setValid(bool on) { valid.store(on, std::memory_order_relaxed); }
    bool isAI() const { return !playerControlled.load(std::memory_order_relaxed); }
    bool isReserved() const { return reserved.load(std::memory_order_relaxed); }
    void setReserved(bool on) { reserved.store(on, std::memory_order_relaxed); }
    bool seesAll() const { return seeAll.load(std::memory_order_relaxed); }
    void setPlayerName(const std::wstring& text);
    std::wstring getPlayerName() const;

    // --- Statistics (lockStats).
    double getStat(std::wstring_view statName) const;
    // value, gainRate, lossRate, demandRate; all 0 for a stat never used.
    void getStatStats(std::wstring_view statName, double& value, double& gainRate, double& lossRate,
                      double& demandRate) const;
    // Applies a StatOp and books the change as gained or lost; creates the stat on first use. Dividing by 0
    // gives 0. Any thread.
    void modifyStat(std::wstring_view statName, int code, double amount);
    // Takes up to `amount`; what is missing counts as demand. Returns what was taken.
    double consumeStat(std::wstring_view statName, double amount);
    void addDemand(std::wstring_view statName, double amount);
    // When more than a game second has passed since the last roll: the rates of the interval, the bookings reset.
    // The updating thread only.
    void rollStats(double now);

    // --- Settings (lockSettings) and research rates (lockResearch).
    float getSetting(const std::wstring& settingName) const;
    // Creates or overwrites. A setting of the player's own empire is the player's command (`EmpireSettingCommand`,
    // message 130 from a network client); other empires' settings change only on this machine.
    void setSetting(const std::wstring& settingName, float value);
    // Stores the value and nothing else: the server applying a player's message, loading.
    void storeSetting(const std::wstring& settingName, float value);
    void modResearchRate(float amount);
    double getResearchRate() const;

    // --- Traits (lockTraits, then lockFormulaVars).
    bool hasTrait(const std::wstring& traitName) const;
    bool hasTraitTag(const std::wstring& tag) const;
    // Publishes the traits as formula variables: 0 for every known trait and tag, 1 for the empire's own.
    void updateTraitValues();

    // --- Jobs (lockJobs), run by the empire's own update.
    // Takes ownership.
    void addJob(empJob* job);
    // Runs queued jobs in order until none is left; a job may queue more, which run in the same call.
    void runJobs();
    // The frame's step for this empire, main thread: it becomes the active empire, runs its jobs, except on a
    // network client rolls its statistics, ticks its traits and keeps its designs current, advances its research,
    // reads its diplomatic inbox, runs its commands, ticks its script AI and settles its treaties.
    void update(float frameTime);
    // The update's design pass: at most five designs a game second, from where the last pass stopped.
    void updateDesigns();

    // --- Commands (lockCommands): queued by the interface and scripts, executed by the update. Takes ownership.
    void addCommand(empCommand* command);
    // Executes every queued command in order; the finished ones go.
    void runCommands();
    // Deletes every queued command (the game's end).
    void clearCommands();
    size_t commandCount() const;

    // --- Unlocked subsystems (lockSubSysLevels, then lockFormulaVars).
    // Recomputes which definitions the empire has unlocked and at what level; a new unlock after the first
    // computation is posted to the log (not on a network client).
    void updateSubSystems();
    // The entries in definition order; copies, so the caller holds no lock.
    std::vector<curSysLevel> getSubSysLevels() const;
    // The table itself, for readers that hold lockSubSysLevels (its room is reserved: entries never move to new
    // memory during a game).
    const std::vector<curSysLevel>& subSysLevelsHeld() const { return subSysLevels; }
    // The level of an unlocked definition; false when it is not unlocked.
    bool getSubSysLevel(const SubSystemDef* type, float& level) const;
    // Prepares the research web of an empire new to the game (never a loaded one).
    void prepareResearch();
    // The update's research step: advances the web and logs what was completed. True when something was.
    bool researchStep(float frameTime);

    // --- Owned objects, messages and defence needs.
    // While the galaxy is simulated these queue a job (holding a reference to the object) that the empire's next
    // update runs, so that processing threads never change the set; otherwise the set changes at once.
    void registerObject(generic_object* object) override;
    void unregisterObject(generic_object* object) override;
    // What the job does: for the player's planets the interface hears of it first.
    void applyObjectRegistration(generic_object* object, bool add);
    bool ownsObject(generic_object* object) const;
    size_t ownedObjectCount() const;
    // Kept only for player-controlled empires, the newest maxLoggedMessages; a negative time means now (whole
    // seconds). A host sends each entry to the empire's remote player.
    void addMessage(const std::wstring& text, const std::string& category, int priority, double time);
    // Category "misc", priority 0, now.
    void addMiscMessage(const std::wstring& text) { addMessage(text, "misc", 0, -1); }
    std::vector<Message> getMessages() const;
    // The log itself, oldest first, for walks that hold lockMessages (an entry may go by the next hold).
    const std::vector<Message>& messageLogHeld() const { return messageLog; }
    // The owned objects in address order, for walks that hold lockObjects.
    const std::set<generic_object*>& ownedObjectsHeld() const { return objects; }
    // Counts the changes of the owned objects (read while holding lockObjects): a walk whose count is unchanged
    // may go on from the position it kept.
    uint64_t ownedObjectsChangesHeld() const { return objectsChanges; }
    // An enemy strength below 0.001 removes the entry (false); else the entry is set and its response restarts.
    bool setDefenseNeed(solarSystem* system, float enemyStrength, float ownStrength);
    bool getDefenseNeed(solarSystem* system, DefenseNeed& out) const;
    // Adds to the strength sent to a system in need; false when the system has no entry.
    bool addDefenseResponse(solarSystem* system, float strength);
    // The system most worth defending for the object within `range` (no limit for a range up to 0.5), or null.
    solarSystem* findDefenseNeed(const generic_object* object, float range) const;

    // --- Designs (lockDesigns), through the design library.
    hull_list* getCurrentLayout(const std::wstring& layoutName, float threshold);
    hull_list* getNewestLayout(hull_list* design, float threshold);
    hull_list* reviseLayout(hull_list* old, hull_list* revised);
    hull_list* acquireForeignHull(hull_list* design) override;
    bool hasForeignHull(const hull_list* design) const;
    // Flips the obsolete flag of the design of that name (a player's command, message 135 from a network client).
    void toggleObsolete(const std::wstring& layoutName);

    // --- Planet build lists (lockBuildLists). setBuildList takes the list and frees the one it replaces; null
    // removes the entry. The found list stays valid until it is replaced: lists change only while no planet ticks.
    void setBuildList(const std::wstring& listName, build_priorities* list);
    build_priorities* findBuildList(const std::wstring& listName) const override;
    // The name of the n-th list in name order, empty past the end.
    std::wstring getBuildListName(unsigned index) const;
    unsigned getBuildListCount() const;

    // --- Colonisation marks (lockColonizing), kept by planet UID: a saved or dead planet leaves no stale pointer.
    bool isColonizing(const generic_object* planet) const;
    void addColonizing(const generic_object* planet);
    void removeColonizing(const generic_object* planet);
    // A colony ship took the planet as its target: its mark becomes a claim.
    void claimColonizeTarget(const generic_object* planet);
    // The colony ship's order ended.
    void releaseColonizeTarget(const generic_object* planet);
    bool isClaimed(const generic_object* planet) const;

    // --- Scouting (lockScouting).
    bool isScouting(solarSystem* system) const;
    void addScouting(solarSystem* system);
    void removeScouting(solarSystem* system);

    // --- Script flags (`EmpireFlag` bits, atomic).
    void setFlag(uint32_t bits, bool on);
    // True when every given bit is set.
    bool getFlag(uint32_t bits) const;
    // The units and strengths in the system by how this empire stands with their owners. The caller checks for a
    // null system. Takes the system's lock, then lockRelations.
    void getSystemPresence(solarSystem* system, SysPresence& out);

    // Runs "void registerEmpireData(Empire@)" of the server module "empire_ai" for this empire after dropping
    // its script AI. The execution result, or a negative code when the hook is missing.
    int callRegisterEmpireData();

    // --- Script AI: an object of a server script class that steers the empire. Attached by the thread that runs
    // the script asking for it (or the save loader); its hooks run on the thread that updates the empire.
    // Makes the AI with the class's factory "C@ C(Empire@, XMLReader@)" when `xmlReader` (a script XMLReader) is
    // given and the class has one, else "C@ C(Empire@)". Every refusal is logged and leaves the empire as it was.
    void attachAI(const std::string& moduleName, const std::string& className, void* xmlReader);
    // Drops the AI object and forgets its hooks.
    void releaseAI();
    // The AI's module and class names (16-bit length and bytes each), then, with a script XMLWriter, what the
    // class's "void save(XMLWriter@)" writes into it. Nothing without an AI.
    void saveAIData(SaveFileWriter& out, void* xmlWriter) const;
    // The AI's debug hook with the three texts (null: none); nothing without an AI or hook.
    void sendAIDebugMessage(const std::wstring* text1, const std::wstring* text2, const std::wstring* text3);
    // The AI's tick with the update's elapsed game seconds.
    void tickAI(float seconds);

    // --- Diplomacy (diplomacy/). War and peace change both empires' relation records and enemy masks together,
    // so the war flag and the mask that ships fight by always agree. Nothing for null or this empire.
    void setEnemy(empire* other, bool atWar);
    void setAllied(empire* other, bool allied);
    // Hands the message to this empire's next update, which owns it from then on. Any thread.
    void queueDiplomacyMessage(diplomacyMessage* message);
    // Offers each delivered message to the script AI, then settles the answered ones. The updating thread.
    void readDiplomaticInbox();

    // --- Treaties (lockTreaties; re-entrant, so clause hooks may reach these again).
    // The pending proposal with `other` (null: withdraws it) on this machine; a player's proposal or withdrawal is
    // a command (empire/empire_player_commands.h). False for `other` this empire, null, or a pending proposal
    // already there.
    bool setProposal(empire* other, ITreaty* treaty);
    // The pending proposal between the two, whichever proposed, or null; no reference added.
    ITreaty* getProposal(const empire* other);
    // The jobs of an accepted treaty: with its begin hooks when this empire proposed it, else listed as it is.
    void activateTreaty(ITreaty* treaty);
    // Files a treaty by its state, running no hook (network clients, loaded games).
    void fileTreaty(ITreaty* treaty);
    // Ends every treaty in force that this empire offered to `other`, running their end hooks.
    void clearTreatiesWith(const empire* other);
    bool hasTreatyTag(const empire* other, const std::wstring& tag);
    // Ends and lets go of every treaty and proposal (a client before the host's new lists).
    void forgetTreaties();
    // The update's treaty step: ticks the treaties this empire offered, drops ended ones and settles answered
    // proposals.
    void updateTreaties(double seconds);

    // --- Fleets (lockFleets), each listed by name with one reference.
    // Names the fleet "#Fleet" (translated) followed by the next fleet number and lists it under that name; a fleet
    // listed under that name before is let go.
    void addFleet(FleetAI* fleet);
    // A new fleet led by one of this empire's ships (a ship whose handler is a unit's), listed here; null when the
    // object is not such a ship, or on a network client, which makes no fleets. No reference for the caller.
    FleetAI* createFleet(generic_object* commander);
    // Lets go of the entry that holds the fleet; nothing when none does.
    void removeFleet(FleetAI* fleet);
    // Lists the fleet under a new name (the fleet's own name follows), letting go of any other fleet listed there.
    void renameFleet(FleetAI* fleet, const std::wstring& newName);
    // A loaded fleet is listed again under its saved name; a generated name ("#Fleet" and a number) raises the
    // fleet counter to that number, so that the fleets made later take new names and never displace it.
    void listLoadedFleet(FleetAI* fleet, const std::wstring& savedName);
    // The fleet of the n-th entry in name order, or null; no reference added.
    FleetAI* getFleet(unsigned index) const;
    FleetAI* findFleet(const std::wstring& fleetName) const;
    unsigned getFleetCount() const;
    bool listsFleet(const FleetAI* fleet) const;

    // --- Racial traits: added and removed with their hooks; a host tells every client (message 136). False when
    // the empire already has (or lacks) the trait or no trait has that id.
    bool addTrait(const std::wstring& traitId);
    bool removeTrait(const std::wstring& traitId);
    // Every trait's tick hook, in id order. The updating thread.
    void tickTraits(float seconds);

    // --- Identity and looks.
    unsigned char ID = 0;
    std::atomic<uint32_t> empireFlags{0};
    std::wstring name;
    std::wstring raceName, raceDescription, raceHistory;
    uint32_t flag = 0, portrait = 0, background = 0;
    std::wstring shipSet;
    Emperor emperor;
    uint32_t color = 0xFFFFFFFF; // ARGB

    // --- Masks: each empire owns one bit.
    uint32_t mask = 0;
    std::atomic<uint32_t> visibilityMask{0}; // the empires whose objects this one sees
    std::atomic<uint32_t> metMask{0};        // written only by the updating thread
    std::atomic<uint32_t> enemyMask{0};      // at war with

    std::atomic<bool> valid{true};
    std::atomic<bool> playerControlled{false};
    // A test hook: the computer player runs this empire as well, though a player plays it. Only the scripts' isAI
    // sees it; it is neither sent nor saved. Set on the main thread before the game's first tick.
    std::atomic<bool> computerAlsoPlays{false};
    std::atomic<bool> seeAll{false}; // sees every object; not saved
    std::atomic<bool> reserved{false};
    std::atomic<bool> researchChanged{false};

    // --- Script AI: the object and its hooks (null when absent).
    AngelScript::asIScriptObject* aiObject = nullptr;
    AngelScript::asIScriptFunction* aiTickFunction = nullptr;
    AngelScript::asIScriptFunction* aiDiplomacyFunction = nullptr;
    AngelScript::asIScriptFunction* aiDebugFunction = nullptr;

    // --- Formula variables (lockFormulaVars): "Techs" and "Traits" are children of formulaSpaces.
    NameSpaces formulaSpaces;
    NameSpaces techVariables;
    NamedValues traitVariables;
    // A technology's published values ("Level", "NextLevel"), listed in techVariables under its id; made on
    // first use and kept for the empire's life.
    NamedValues& techValuesHeld(const std::wstring& technologyId);

    // lockTraits. Traits belong to the trait registry.
    std::map<std::wstring, ITrait*> traits;
    std::map<std::wstring, ITrait*> traitTags;

    // lockResearch.
    std::unique_ptr<research::IWeb> researchWeb;

    // Adjustments of the subsystems the empire builds; set up with the empire, read without a lock.
    std::vector<EvaluatedAlterHook> alterHooks;

    // lockMessages.
    double lastMessage = 0;
    uint32_t messageCounter = 0;

    // lockTreaties: set whenever treaties or proposals change, cleared when the list goes to the player.
    bool treatiesChanged = false;
    // lockTreaties: every treaty in force this empire is party to, and the one pending proposal with each other
    // empire, whichever side offered it. One reference each.
    std::vector<ITreaty*> treaties;
    std::map<const empire*, ITreaty*, ByEmpireID> proposals;
    // Delivered messages, oldest first. Only the updating thread changes the list (the delivery job and the update),
    // holding lockTreaties for writing while it does, so that scripts' treaty lists on other threads may read it
    // under that lock.
    std::deque<std::unique_ptr<diplomacyMessage>> diplomaticInbox;
    // lockFleets.
    uint32_t fleetCounter = 0;
    std::map<std::wstring, FleetAI*> fleets; // one reference each
    // lockDesigns. The design table: one reference each, in the order they were entered (saved ships name a design
    // by its place here).
    std::vector<hull_list*> designs;
    double lastDesignUpdate = 0;
    float lastHullChange = 0;
    uint32_t designCursor = 0;
    // lockDesigns. Other empires' designs and this empire's copies of them (listed in `designs` too).
    std::map<const hull_list*, hull_list*> foreignHulls;
    // lockScouting.
    std::set<solarSystem*> scouting;
    // lockBuildLists: the planet build lists by name, each owned.
    std::map<std::wstring, std::unique_ptr<build_priorities>> buildLists;
    // lockColonizing: planets by UID.
    std::set<uint32_t> claimedColonizeTargets;
    std::set<uint32_t> colonizing;

    // lockStats. Game time of the last roll; written only by the roll on the updating thread.
    double lastStatRoll = 0;

    // --- What the universe's objects ask of their owner (universe/object_owner.h); the rest override the
    // members above of the same name.
    unsigned char ownerID() const override { return ID; }
    const wchar_t* ownerName() const override { return name.c_str(); }
    unsigned ownBit() const override { return mask; }
    unsigned visionBits() const override { return visibilityMask.load(std::memory_order_relaxed); }
    unsigned enemyBits() const override { return enemyMask.load(std::memory_order_relaxed); }
    unsigned metBits() const override { return getMetMask(); }
    bool seesEverything() const override { return seesAll(); }
    bool alliedWith(const empire* other) const override { return other && isAllied(other); }
    void addToStat(const char* stat, int mode, double amount) override;
    void postMessage(const std::wstring& text, const char* category, int priority, double time) override
    {
        addMessage(text, category, priority, time);
    }
    void reportDefenseNeed(solarSystem* system, float enemyStrength, float ownStrength) override
    {
        setDefenseNeed(system, enemyStrength, ownStrength);
    }
    void addMeetJob(unsigned presentMask) override { addMet(presentMask); }
    float ownerSetting(const std::wstring& settingName) const override { return getSetting(settingName); }

private:
    friend class EmpireSectionReader;
    friend class EmpireSectionWriter;
    friend class PlayerEmpireState;
    friend class EmpireDigest;
    friend class EmpireDataMessage;
    // The stat of that name, or null (lockStats held).
    EmpireStat* findStat(std::wstring_view statName) const;
    // Found or created; takes lockStats into the guard, for writing only when it must create.
    EmpireStat& statFor(RWLockGuard& guard, std::wstring_view statName);

    mutable RWLock memberLocks[empireLockCount];

    std::wstring playerName;                             // lockPlayerName
    std::map<const empire*, EmpireRelation> relations;   // lockRelations
    std::vector<std::unique_ptr<EmpireStat>> stats;      // lockStats, in name order
    NamedRegistry<float> settings;                       // lockSettings, kept sorted on insertion
    std::deque<std::unique_ptr<empJob>> jobs;            // lockJobs, oldest first
    std::set<generic_object*> objects;                   // lockObjects; no references: objects leave before they go
    uint64_t objectsChanges = 0;                         // lockObjects: each insertion or removal
    std::vector<Message> messageLog;                     // lockMessages
    std::map<solarSystem*, DefenseNeed> defenseNeeds;    // lockDefenseNeeds
    std::vector<std::unique_ptr<empCommand>> commands;   // lockCommands, in queue order
    std::vector<curSysLevel> subSysLevels;               // lockSubSysLevels, by definition identity
    std::map<std::wstring, std::unique_ptr<NamedValues>> techValues; // lockFormulaVars
};
