// What the achievement files share with the list: the records themselves and the lock that guards unlocking.
#pragma once
#include <memory>
#include <vector>

#include "empire/achievements.h"
#include "foundation/mutex.h"

// Held while an achievement is unlocked and while its unlock time is read or restored.
Mutex& achievementsLock();
// The records in list order.
std::vector<std::unique_ptr<Achievement>>& achievementRecords();
