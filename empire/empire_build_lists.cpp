// The empire's planet build lists by name. The empire owns them; the orders library that made them deletes them.
#include "empire/empire.h"
#include "empire/empire_orders_link.h"

void empire::setBuildList(const std::wstring& listName, build_priorities* list)
{
    build_priorities* replaced = nullptr;
    {
        RWLockGuard hold(memberLock(lockBuildLists), true);
        auto at = buildLists.find(listName);
        if (at != buildLists.end()) {
            replaced = at->second;
            if (list)
                at->second = list;
            else
                buildLists.erase(at);
        } else if (list) {
            buildLists.emplace(listName, list);
        }
    }
    if (replaced && replaced != list)
        empireOrders->deleteBuildList(replaced);
}

build_priorities* empire::findBuildList(const std::wstring& listName) const
{
    RWLockGuard hold(memberLock(lockBuildLists), false);
    auto at = buildLists.find(listName);
    return at == buildLists.end() ? nullptr : at->second;
}

std::wstring empire::getBuildListName(int index) const
{
    RWLockGuard hold(memberLock(lockBuildLists), false);
    if (index < 0 || size_t(index) >= buildLists.size())
        return {};
    return std::next(buildLists.begin(), index)->first;
}

int empire::getBuildListCount() const
{
    RWLockGuard hold(memberLock(lockBuildLists), false);
    return int(buildLists.size());
}
