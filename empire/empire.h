// One empire: the least of its record that the universe reads and writes (ids, masks, relations, objects, stats).
#pragma once
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/mutex.h"

class generic_object;
class solarSystem;

// A player, computer or special empire. The masks are written by diplomacy and contact (subsystem 5) on the
// empire's own update; the universe reads them from processing threads. The member collections are guarded by
// `memberLock`.
class empire {
public:
    empire(unsigned char id, const std::wstring& name, bool valid);

    // An empire's message log entry.
    struct Message {
        std::wstring text;
        std::string category;
        int priority;
        double time;
    };
    // How much defence the empire wants in a system.
    struct DefenseNeed {
        float enemyStrength;
        float ownStrength;
    };

    bool isValid() const { return valid; }
    bool isAllied(const empire* other) const;

    unsigned char id;       // 255 is the special no-owner empire
    std::wstring name;
    bool valid;             // false for the special empires and the placeholder
    bool playerControlled = false;
    bool seesEverything = false;
    unsigned ownBit = 0;
    unsigned visionMask = 0;
    unsigned enemyMask = 0;
    unsigned metMask = 0;
    unsigned allyMask = 0;

    // Under memberLock.
    void registerObject(generic_object* object);
    void unregisterObject(generic_object* object);
    bool ownsObject(generic_object* object) const;
    void modifyStat(const std::string& stat, int mode, double amount);
    // The research rate, points per second.
    void modResearchRate(float amount);
    float getResearchRate() const;
    double getStat(const std::string& stat) const;
    void addMessage(const std::wstring& text, const std::string& category, int priority, double time);
    std::vector<Message> getMessages() const;
    void setDefenseNeed(solarSystem* system, float enemyStrength, float ownStrength);
    bool getDefenseNeed(solarSystem* system, DefenseNeed& out) const;
    // Jobs queued by processing threads and run by the empire's own update.
    void addMeetJob(unsigned presentMask);
    void runJobs();

private:
    mutable Mutex memberLock;
    std::unordered_set<generic_object*> objects; // no references: objects unregister before they go
    std::map<std::string, double> stats;          // gains minus losses
    float researchRate = 0;
    std::vector<Message> messages;
    std::map<solarSystem*, DefenseNeed> defenseNeeds;
    std::vector<unsigned> pendingMeetings;
};

// The empire list in registration order (at most 32), and the placeholder every failed lookup yields.
// Changed at game set-up and load, read by every thread afterwards.
void registerEmpire(empire* e);
void clearEmpires();
int getEmpireCount();
empire* getEmpire(int index);
// By 8-bit id (-1 means 255); the placeholder when none matches, never null.
empire* getEmpireByID(int id);
empire* invalidEmpire();
// The first empire with id 255, else the placeholder: the owner of stars, systems, oddities and free planets.
empire* noOwnerEmpire();
