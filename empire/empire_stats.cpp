// An empire's named statistics: changes booked as gains, losses and demand, and the rates of each game second.
#include <algorithm>

#include "empire/empire.h"

namespace {

using StatList = std::vector<std::unique_ptr<empire::EmpireStat>>;

StatList::const_iterator lowerBound(const StatList& stats, std::wstring_view name)
{
    return std::lower_bound(stats.begin(), stats.end(), name,
                            [](const std::unique_ptr<empire::EmpireStat>& stat, std::wstring_view wanted) {
                                return std::wstring_view(stat->name) < wanted;
                            });
}

double applyOp(double value, int code, double amount)
{
    switch (code) {
    case statSet: return amount;
    case statAdd: return value + amount;
    case statSubtract: return value - amount;
    case statMultiply: return value * amount;
    case statDivide: return amount == 0 ? 0 : value / amount; // never infinity or NaN in a stat
    case statMax: return amount > value ? amount : value;
    case statMin: return amount < value ? amount : value;
    default: return value;
    }
}

} // namespace

empire::EmpireStat* empire::findStat(std::wstring_view statName) const
{
    auto at = lowerBound(stats, statName);
    return at != stats.end() && (*at)->name == statName ? at->get() : nullptr;
}

empire::EmpireStat& empire::statFor(RWLockGuard& guard, std::wstring_view statName)
{
    lockMember(guard, lockStats, false);
    if (EmpireStat* stat = findStat(statName))
        return *stat;
    // Another thread may have made it between the two holds: look again under the write hold.
    lockMember(guard, lockStats, true);
    auto at = lowerBound(stats, statName);
    if (at != stats.end() && (*at)->name == statName)
        return **at;
    return **stats.insert(at, std::make_unique<EmpireStat>(statName));
}

double empire::getStat(std::wstring_view statName) const
{
    RWLockGuard hold(memberLock(lockStats), false);
    EmpireStat* stat = findStat(statName);
    if (!stat)
        return 0;
    MutexLock read(stat->statLock); // a change may be under way on another thread
    return stat->value;
}

void empire::getStatStats(std::wstring_view statName, double& value, double& gainRate, double& lossRate,
                          double& demandRate) const
{
    value = gainRate = lossRate = demandRate = 0;
    RWLockGuard hold(memberLock(lockStats), false);
    EmpireStat* stat = findStat(statName);
    if (!stat)
        return;
    MutexLock read(stat->statLock);
    value = stat->value;
    gainRate = stat->gainRate;
    lossRate = stat->lossRate;
    demandRate = stat->demandRate;
}

void empire::modifyStat(std::wstring_view statName, int code, double amount)
{
    RWLockGuard hold;
    EmpireStat& stat = statFor(hold, statName);
    MutexLock change(stat.statLock);
    const double old = stat.value;
    stat.value = applyOp(old, code, amount);
    if (stat.value > old)
        stat.gained += stat.value - old;
    else if (stat.value < old)
        stat.lost += old - stat.value;
}

double empire::consumeStat(std::wstring_view statName, double amount)
{
    RWLockGuard hold;
    EmpireStat& stat = statFor(hold, statName);
    MutexLock change(stat.statLock);
    if (stat.value <= 0) {
        stat.demand += amount;
        return 0;
    }
    double taken = amount;
    if (amount >= stat.value) {
        stat.demand += amount - stat.value;
        taken = stat.value;
        stat.value = 0;
    } else {
        stat.value -= amount;
    }
    stat.lost += taken;
    return taken;
}

void empire::addDemand(std::wstring_view statName, double amount)
{
    RWLockGuard hold;
    EmpireStat& stat = statFor(hold, statName);
    MutexLock change(stat.statLock);
    stat.demand += amount;
}

void empire::rollStats(double now)
{
    // Only this thread writes lastStatRoll, so the test needs no lock.
    if (!(now - lastStatRoll > 1.0))
        return;
    // The write hold keeps every other change out, so the stats' own locks are not needed.
    RWLockGuard hold(memberLock(lockStats), true);
    const double dt = now - lastStatRoll;
    for (const std::unique_ptr<EmpireStat>& stat : stats) {
        stat->gainRate = stat->gained / dt;
        stat->lossRate = stat->lost / dt;
        stat->demandRate = stat->demand / dt;
        stat->gained = stat->lost = stat->demand = 0;
    }
    lastStatRoll = now;
}
