// Achievements: the per-user goals of "Game Data/achievements.xml", what the user has reached of them, and the
// progress file that keeps it from one run to the next.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include <irrlicht/IXMLReader.h>

namespace irr::video {
class ITexture;
}

// One achievement (script type `Achievement`). Records live from one load of the list to the next; scripts read the
// plain fields without a lock.
struct Achievement {
    int32_t numId = 0; // its position in the list
    std::wstring id;
    std::wstring name, desc; // translated
    int32_t targetProgress = 0;
    // Owned by the video driver's texture cache, which outlives every session; null without a driver.
    irr::video::ITexture* unlockedImage = nullptr;
    irr::video::ITexture* lockedImage = nullptr;
    std::atomic<int32_t> progress{0};
    // Set only under the achievements lock; read by any thread.
    std::atomic<bool> unlocked{false};
    // Set when it is unlocked, so that the interface can announce it; scripts clear it.
    bool queuedMessage = false;
    std::wstring unlockTime; // under the achievements lock
};

// Replaces the list with the "achievement" elements of the document, in document order. With a video driver each
// record's "locked" and "unlocked" pictures load through the active mod (main thread). A null reader changes
// nothing. Runs while no game thread and no script reads the list (a session's start, the script test).
void loadAchievements(irr::io::IXMLReader* reader);
// The same from the file at `path`: a file that is there but defines no achievement (junk reads so) says so in one
// line; a missing one changes nothing.
void loadAchievementFile(const std::string& path);
// Empties the list (tests; program end).
void clearAchievements();

unsigned getAchievementCount();
// Null for a position that is negative or past the end.
Achievement* getAchievement(int position);
// The last loaded record with that id, or null.
Achievement* findAchievement(const std::wstring& id);
// The unlock time text, read under the achievements lock.
std::wstring getAchievementUnlockTime(const Achievement& achievement);

// Unlocks it now (time text, full progress, queued notice). Nothing for a position out of range or an achievement
// already unlocked, whichever thread got there first. Nothing is written to disk here.
void achieve(int position);
// Adds to the progress atomically (a negative amount lowers it); unlocks at the target. Nothing for a position out
// of range or an unlocked achievement.
void progressAchievement(int position, int amount);
// True for an unlocked achievement and for a position out of range.
bool isAchieved(int position);

// The progress file of the user: "achievements" in the user folder, or in the per-user root for the tutorials.
// Set by the session before the progress is read; empty until then, and then nothing is read or written.
void setAchievementProgressPath(const std::string& path);
// Reads the progress file into the loaded achievements. Nothing happens when there is no file. A damaged file keeps
// what could be read of it; the damaged copy is set aside beside it (".damaged") and replaced by a sound file, with a
// log line.
void loadAchievementProgress();
// Writes every achievement's state to the progress file, replacing the old file only once the new one is complete.
// Nothing happens when the file cannot be written.
void saveAchievements();
