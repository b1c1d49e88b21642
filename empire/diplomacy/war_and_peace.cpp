// War and alliance between two empires: both relation records and both enemy masks change together.
#include "empire/diplomacy/internal/diplomacy_jobs.h"
#include "empire/diplomacy/internal/relation_news.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"

namespace {

// Other threads read the enemy masks without a lock, so each bit changes by one atomic operation.
void setEnemyBit(empire& owner, const empire& other, bool on)
{
    if (on)
        owner.enemyMask.fetch_or(other.mask);
    else
        owner.enemyMask.fetch_and(~other.mask);
}

// The owner's record about `other`, under the owner's relations lock.
template <class Change>
void changeRecord(empire& owner, const empire& other, const Change& change)
{
    change(empire::lockRelation(&owner, &other));
    empire::unlockRelations(&owner);
}

} // namespace

void empire::setEnemy(empire* other, bool war)
{
    if (!other || other == this)
        return;
    // Read from the records, not the masks: empires without a bit in the masks have records all the same.
    bool wasAtWar = false;
    const auto setWar = [war, &wasAtWar](EmpireRelation& record) {
        wasAtWar = wasAtWar || record.atWar;
        record.atWar = war;
        if (war)
            record.allied = false;
    };
    changeRecord(*this, *other, setWar);
    setEnemyBit(*this, *other, war);
    changeRecord(*other, *this, setWar);
    // The player hears of a war once, when it starts: a declaration and the script answering it may both set it.
    const bool newWar = war && !(other->enemyMask.load() & mask);
    if (newWar && other == getPlayerEmpire())
        other->addJob(new empireScriptHooks::NotifyOfWar(this));
    setEnemyBit(*other, *this, war);
    // The players of both sides read of the change once: the second of two calls that set both sides finds it made.
    if (war != wasAtWar)
        tellRelationNews(this, other, war ? RelationNews::war : RelationNews::peace);
}

void empire::setAllied(empire* other, bool allied)
{
    if (!other || other == this)
        return;
    bool wasAtWar = false;
    const auto setAlliance = [allied, &wasAtWar](EmpireRelation& record) {
        wasAtWar = wasAtWar || record.atWar;
        record.allied = allied;
        if (allied)
            record.atWar = false;
    };
    changeRecord(*this, *other, setAlliance);
    changeRecord(*other, *this, setAlliance);
    // Allies are at peace: the masks follow the records.
    if (allied) {
        setEnemyBit(*this, *other, false);
        setEnemyBit(*other, *this, false);
        if (wasAtWar)
            tellRelationNews(this, other, RelationNews::peace); // an alliance ends a war
    }
}
