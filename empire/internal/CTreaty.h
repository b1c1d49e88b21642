// The one kind of treaty: the two empires, the clauses and the state.
#pragma once
#include <vector>

#include "empire/diplomacy/ITreaty.h"

class SaveFileReader;

class CTreaty : public ITreaty {
public:
    CTreaty(empire* from, empire* to) : fromEmpire(from), toEmpire(to) {}

    unsigned getClauseCount() const override { return unsigned(clauses.size()); }
    const IClause* getClause(unsigned index) const override;
    IClause* getClause(unsigned index) override;
    void removeClause(IClause* clause) override;
    void removeClause(unsigned index) override;
    void addClause(IClause* clause) override;

    ClauseState begin() override;
    ClauseState tick(double seconds) override;
    ClauseState end() override;
    ClauseState fail() override;

    bool hasTag(const std::wstring& tag) const override;
    bool isCompatible(const ITreaty& other) const override;
    empire* getToEmpire() const override { return toEmpire; }
    empire* getFromEmpire() const override { return fromEmpire; }
    void markEnded() override { ended.store(true, std::memory_order_release); }
    bool isEnded() const override { return ended.load(std::memory_order_acquire); }
    int32_t getState() const override { return state.load(std::memory_order_acquire); }
    void setState(int32_t newState) override;
    int32_t getID() const override { return id; }
    void setID(int32_t newId) override { id = newId; }
    void save(SaveFileWriter& out) const override;

    // A loaded treaty learns its other party once every empire exists.
    void setToEmpire(empire* to) { toEmpire = to; }

private:
    ~CTreaty() override;
    // The empires a clause's hooks receive: (from, to), or (to, from) for a reversed clause.
    ClauseState runClause(IClause& clause, ClauseState (IClause::*hook)(empire*, empire*));

    empire* fromEmpire;
    empire* toEmpire;
    std::vector<IClause*> clauses; // one reference each
    std::atomic<bool> ended{false};
    std::atomic<int32_t> state{treatyProposed};
    int32_t id = 0;
};
