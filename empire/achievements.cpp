// The achievement list and its loader.
#include "empire/achievements.h"

#include <irrlicht/IXMLReader.h>

#include <map>
#include <memory>
#include <vector>

#include "foundation/localisation.h"
#include "foundation/string_helpers.h"

bool canAchieve = true;

namespace {

struct AchievementList {
    std::vector<std::unique_ptr<Achievement>> records; // file order
    std::map<std::wstring, Achievement*> byId;         // a repeated id names its last record
};

AchievementList& list()
{
    static AchievementList achievements;
    return achievements;
}

std::wstring attribute(irr::io::IXMLReader& xml, const wchar_t* name)
{
    const wchar_t* value = xml.getAttributeValue(name);
    return value ? value : L"";
}

void addAchievement(irr::io::IXMLReader& xml)
{
    auto record = std::make_unique<Achievement>();
    record->id = attribute(xml, L"id");
    record->name = translate(attribute(xml, L"name"));
    record->desc = translate(attribute(xml, L"desc"));
    record->targetProgress = parseInt(attribute(xml, L"target"));
    AchievementList& all = list();
    record->numId = int32_t(all.records.size());
    all.byId[record->id] = record.get();
    all.records.push_back(std::move(record));
}

} // namespace

void loadAchievements(irr::io::IXMLReader* reader)
{
    if (!reader)
        return;
    AchievementList& all = list();
    all.byId.clear();
    all.records.clear();
    while (reader->read())
        if (reader->getNodeType() == irr::io::EXN_ELEMENT && std::wstring_view(reader->getNodeName()) == L"achievement")
            addAchievement(*reader);
}

unsigned getAchievementCount() { return unsigned(list().records.size()); }

Achievement* getAchievement(int position)
{
    const auto& records = list().records;
    return position < 0 || size_t(position) >= records.size() ? nullptr : records[size_t(position)].get();
}

Achievement* findAchievement(const std::wstring& id)
{
    const auto& byId = list().byId;
    const auto at = byId.find(id);
    return at == byId.end() ? nullptr : at->second;
}
