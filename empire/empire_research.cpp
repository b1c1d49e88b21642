// The empire update's research step and the technology values that formulas read.
#include <cmath>

#include "empire/empire.h"
#include "empire/research/research_web.h"
#include "empire/research/web_item_desc.h"
#include "foundation/localisation.h"

NamedValues& empire::techValuesHeld(const std::wstring& technologyId)
{
    std::unique_ptr<NamedValues>& values = techValues[technologyId];
    if (!values) {
        values = std::make_unique<NamedValues>();
        techVariables.setSpace(values.get(), technologyId);
    }
    return *values;
}

namespace {

std::wstring highlighted(const wchar_t* colour, const std::wstring& text)
{
    return std::wstring(L"#c:") + colour + L"#" + text + L"#c#";
}

// What the log says about a completed step: a level, a link to another technology, or a dead end.
std::wstring researchText(const research::IWebItem& item, int32_t link)
{
    const std::wstring& itemName = item.getDescriptor()->getName();
    if (link < 0) {
        float level = 0, progress = 0, cost = 0, maxLevel = 0;
        item.getLevels(level, progress, cost, maxLevel);
        return translate(L"#EM_Researched") + highlighted(L"9f9", itemName) + translate(L"#EM_Res_to") +
               highlighted(L"f99", translate(L"#EM_Res_level") + std::to_wstring(long(std::trunc(level))));
    }
    if (const research::IWebItem* end = item.getLinkEnd(uint32_t(link)))
        return translate(L"#EM_ResLink") + highlighted(L"9f9", itemName) + translate(L"#EM_Res_and") +
               highlighted(L"f99", end->getDescriptor()->getName());
    return translate(L"#EM_ResLinkDead") + highlighted(L"9f9", itemName) + translate(L"#EM_Res_research");
}

} // namespace

// The parts its starting technologies open are the empire's from the start, not from its first finished step.
void empire::prepareResearch()
{
    {
        RWLockGuard hold(memberLock(lockResearch), true);
        researchWeb->prepare(*this, true);
    }
    updateSubSystems();
}

bool empire::researchStep(float frameTime)
{
    {
        RWLockGuard hold(memberLock(lockResearch), true);
        int32_t link = -1;
        research::IWebItem* item = researchWeb->getActiveTech(link);
        if (!researchWeb->research(frameTime, *this))
            return false;
        if (!item) // the web had no target and took one itself
            item = researchWeb->getActiveTech(link);
        if (item)
            addMessage(researchText(*item, link), "research", 0, -1);
    }
    updateSubSystems();
    researchChanged.store(true);
    return true;
}
