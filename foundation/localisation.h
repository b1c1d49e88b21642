// The locale table: texts of the chosen language by key. A key is a wide text that begins with '#'.
#pragma once
#include <string>
#include <string_view>

// Reads a locale file (key ':' text lines; see Locales/english.txt) into the table, emptying it first when `clear`
// is set. A later entry of the same key replaces the earlier text. False, with the line "Unabled to load locale
// file <path>" logged as an error, when the file cannot be read; the table is then left untouched. Main thread
// only, and never while another thread looks texts up.
bool loadLocaleFile(const std::string& path, bool clear);

// The start-up and session order: "<folder>/english.txt" with the table emptied first, then, unless the language
// is "english", "<folder>/<language>.txt" on top, so a key the translation lacks keeps its English text.
void loadLocaleTables(const std::string& language, const std::string& folder = "Locales");

// The text stored for the key, or the key itself when the table has none. The reference lives in the table (until
// its next load) or in the calling thread's miss buffer (until that thread's next miss): copy it to keep it, and
// copy it before the next translate on the same thread. Takes no lock; any thread may call it.
const std::wstring& translate(std::wstring_view key);

// False for an empty text or one that does not begin with '#'. Otherwise true, and the text is replaced by its
// translation when the key has an entry (a key without entry stays as it is).
bool checkLocalize(std::wstring& text);

// The language used when the configuration names none: "deutsch" when the marker file
// "Locales/default_deutsch.txt" exists (relative to the program's folder), else "english".
std::string pickDefaultLocale();
