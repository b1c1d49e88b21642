// The user's achievement progress file: one empty element "a" per achievement after the XML header.
#include <irrlicht/IWriteFile.h>
#include <irrlicht/IXMLWriter.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "empire/achievements.h"
#include "empire/internal/achievement_list.h"
#include "foundation/log.h"
#include "foundation/safe_files.h"
#include "foundation/string_helpers.h"
#include "foundation/text_file.h"
#include "foundation/xml_files.h"

namespace {

std::string progressPath;

// A number as the writer writes it: an optional '-' and digits.
bool isWrittenInteger(std::wstring_view text)
{
    if (!text.empty() && text.front() == L'-')
        text.remove_prefix(1);
    if (text.empty() || text.size() > 11)
        return false;
    for (wchar_t c : text)
        if (c < L'0' || c > L'9')
            return false;
    return true;
}

bool isBlank(std::wstring_view text) { return text.find_first_not_of(L" \t\r\n") == std::wstring_view::npos; }

// One "a" element; false when it is not one the writer could have written (its values are then left alone).
bool readEntry(irr::io::IXMLReader& xml)
{
    const wchar_t* id = xml.getAttributeValue(L"id");
    const wchar_t* progress = xml.getAttributeValueSafe(L"progress");
    if (!id || !isWrittenInteger(progress))
        return false;
    Achievement* record = findAchievement(id);
    if (!record)
        return true; // an achievement this game no longer has
    std::lock_guard<Mutex> hold(achievementsLock());
    record->unlocked.store(std::wstring_view(xml.getAttributeValueSafe(L"unlocked")) == L"true");
    record->progress.store(parseInt(progress));
    record->unlockTime = xml.getAttributeValueSafe(L"time");
    return true;
}

// Applies what can be read; false when anything in the document is not what the writer writes.
bool readEntries(irr::io::IXMLReader& xml)
{
    bool sound = true;
    while (xml.read()) {
        switch (xml.getNodeType()) {
        case irr::io::EXN_ELEMENT:
            sound = (std::wstring_view(xml.getNodeName()) == L"a" && readEntry(xml)) && sound;
            break;
        case irr::io::EXN_TEXT:
            sound = isBlank(xml.getNodeData()) && sound;
            break;
        case irr::io::EXN_UNKNOWN: // the XML header
        case irr::io::EXN_COMMENT:
            break;
        default:
            sound = false;
        }
    }
    return sound;
}

// A write cut short leaves a file that does not end with a complete element.
bool endsComplete(const std::string& bytes)
{
    const size_t last = bytes.find_last_not_of(" \t\r\n");
    return last != std::string::npos && bytes[last] == '>';
}

// Keeps the damaged bytes beside the file and writes what was read over it.
void replaceDamaged(const std::string& path)
{
    const std::string aside = path + ".damaged";
    std::remove(aside.c_str());
    const bool kept = std::rename(path.c_str(), aside.c_str()) == 0;
    logError("The achievement progress file \"%s\" is damaged; %s, and a new one keeps what could be read\n",
             path.c_str(), kept ? ("the old one is kept as \"" + aside + "\"").c_str() : "it could not be kept");
    saveAchievements();
}

void writeEntry(irr::io::IXMLWriter& xml, const Achievement& record)
{
    const bool unlocked = record.unlocked.load(std::memory_order_acquire);
    const std::wstring progress = std::to_wstring(record.progress.load());
    const std::wstring time = unlocked ? getAchievementUnlockTime(record) : std::wstring();
    xml.writeElement(L"a", true, L"id", record.id.c_str(), L"unlocked", unlocked ? L"true" : L"false", L"progress",
                     progress.c_str(), L"time", time.c_str());
    xml.writeLineBreak();
}

} // namespace

void setAchievementProgressPath(const std::string& path) { progressPath = path; }

void loadAchievementProgress()
{
    std::string bytes;
    const FileProblem problem = progressPath.empty() ? FileProblem::missing
                                                     : readRegularFile(progressPath, textFileSizeLimit, bytes);
    if (problem == FileProblem::missing || (problem == FileProblem::none && bytes.empty()))
        return;
    if (problem != FileProblem::none) {
        logError("The achievement progress file \"%s\" %s\n", progressPath.c_str(), describeFileProblem(problem));
        return;
    }
    irr::io::IXMLReader* xml = createXmlReaderFromBytes(bytes);
    const bool sound = xml && readEntries(*xml) && endsComplete(bytes);
    if (xml)
        xml->drop();
    if (!sound)
        replaceDamaged(progressPath);
}

void saveAchievements()
{
    if (progressPath.empty())
        return;
    irr::io::IWriteFile* file = createReplacingWriteFile(progressPath);
    if (!file)
        return;
    irr::io::IXMLWriter* xml = createUtf8XmlWriter(file);
    file->drop(); // the writer holds it; the complete file takes the old one's place when the writer goes
    xml->writeXMLHeader();
    xml->writeLineBreak();
    for (const auto& record : achievementRecords())
        writeEntry(*xml, *record);
    xml->drop();
}
