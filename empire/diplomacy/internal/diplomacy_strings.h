// The diplomacy text table of "Game Data/diplomacy_strings.txt": text templates by topic, mood, attitude and the
// number of caller texts they use, and the texts made from them.
#pragma once
#include <string>

class empire;

// Fills the table from the file (narrow path), replacing what an earlier game loaded. Each faulty line is logged
// with its code (D001 to D007) and skipped; an unreadable file logs "Failed to load file" and leaves the table
// empty. The session's loader thread, while nothing reads the table.
void loadDiplomacyStrings(const std::string& path);
// Empties the table (the session's end).
void clearDiplomacyStrings();

// A text that `speaker` says to `other`: a template picked at random among those of (topic, mood, attitude) that use
// the extra text when one is given (else, or when there are none, among those that use no caller text), with its
// placeholders filled in. An empty text when the table has no such template or a value is out of range. Any thread,
// once the table is loaded.
std::wstring makeDiplomacyText(const empire* speaker, const empire* other, int topic, int mood, int attitude,
                               const std::wstring* extra);
