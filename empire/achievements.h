// The achievement list: the goals of "Game Data/achievements.xml", which scripts name by their ids.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

namespace irr {
class IReferenceCounted;
namespace io {
template <class char_type, class super_class>
class IIrrXMLReader;
}
}

// Whether this game may award achievements: true at start; each session sets it (false for a network game). Scripts
// of both engines read and write it.
extern bool canAchieve;

// One achievement (script type `Achievement`). Records live from one load of the list to the next.
struct Achievement {
    int32_t numId = 0;          // its position in the list
    std::wstring id;
    std::wstring name, desc;    // translated
    int32_t targetProgress = 0;
    std::atomic<int32_t> progress{0};
    bool unlocked = false;
    bool queuedMessage = false;
    std::wstring unlockTime;
};

// Replaces the list with the "achievement" elements of the document, in document order: ids from "id", the
// translated "name" and "desc", the target from "target". A null reader changes nothing. Run while no script and
// no game thread reads the list (start-up of a session, the script test).
void loadAchievements(irr::io::IIrrXMLReader<wchar_t, irr::IReferenceCounted>* reader);
unsigned getAchievementCount();
// Null for a position that is negative or past the end.
Achievement* getAchievement(int position);
// The last loaded record with that id, or null.
Achievement* findAchievement(const std::wstring& id);
