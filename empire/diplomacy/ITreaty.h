// Treaties and their clauses as the rest of the game sees them.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

class empire;
class SClauseOption;
class SaveFileWriter;

// The result of a clause hook (script enumeration ClauseState).
enum ClauseState : int32_t {
    CS_NOCHANGE = 0,     // the clause goes on
    CS_ENDED = 1,        // the treaty is fulfilled and ends
    CS_FAILED = 2,       // the treaty fails and ends
    CS_CLAUSE_ENDED = 3, // this clause is done; the treaty goes on without it
};

// A treaty's state.
enum TreatyState : int32_t { treatyProposed = 0, treatyAccepted = 1, treatyRejected = 2 };

// Treaties and clauses are shared by jobs, lists, proposal maps, messages being read and script handles, on
// several threads: the count changes atomically, and the last drop deletes.
class TreatyShared {
public:
    TreatyShared() = default;
    TreatyShared(const TreatyShared&) = delete;
    TreatyShared& operator=(const TreatyShared&) = delete;

    void grab() const { refs.fetch_add(1, std::memory_order_relaxed); }
    void drop() const
    {
        if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int refCount() const { return refs.load(std::memory_order_relaxed); }

protected:
    virtual ~TreatyShared() = default;

private:
    mutable std::atomic<int> refs{1}; // the creator's
};

class ITreaty;

// One clause: an instance of a clause descriptor with its own option values.
class IClause : public TreatyShared {
public:
    // The hooks run on the server engine with (a, b), where the treaty passes (from, to) or, for a reversed
    // clause, (to, from). A missing hook or a failed script counts as CS_NOCHANGE.
    virtual ClauseState begin(empire* a, empire* b) = 0;
    virtual ClauseState tick(empire* a, empire* b, double seconds) = 0;
    virtual ClauseState end(empire* a, empire* b) = 0;
    virtual ClauseState fail(empire* a, empire* b) = 0;

    virtual unsigned getOptionCount() const = 0;
    // Null past the end.
    virtual const SClauseOption* getOption(unsigned index) const = 0;
    virtual SClauseOption* getOption(unsigned index) = 0;
    virtual std::wstring getName() const = 0;
    virtual std::wstring getID() const = 0;
    virtual std::wstring getIcon() const = 0;
    virtual bool hasTag(const std::wstring& tag) const = 0;
    // False when the other treaty carries a tag this clause's descriptor denies.
    virtual bool isCompatible(const ITreaty& other) const = 0;
    virtual bool isOffensive() const = 0;
    virtual bool isReversed() const = 0;
    virtual bool isClauseEnded() const = 0;
};

// An agreement that `from` offers `to`. Its clauses are changed only while it is built (before it is proposed);
// afterwards the state, the id and the ended flag change, and only `ended` is read without the treaty lock.
class ITreaty : public TreatyShared {
public:
    virtual unsigned getClauseCount() const = 0;
    virtual const IClause* getClause(unsigned index) const = 0; // null past the end
    virtual IClause* getClause(unsigned index) = 0;
    virtual void removeClause(IClause* clause) = 0; // the last occurrence
    virtual void removeClause(unsigned index) = 0;  // ignored past the end
    virtual void addClause(IClause* clause) = 0;    // adds a reference

    // The clauses' hooks combined (clauses that ended on their own are skipped). begin: CS_FAILED when any
    // failed, else CS_NOCHANGE when any goes on, else CS_ENDED. tick, end, fail: the first CS_ENDED or CS_FAILED
    // stops the round; CS_ENDED when no clause is left.
    virtual ClauseState begin() = 0;
    virtual ClauseState tick(double seconds) = 0;
    virtual ClauseState end() = 0;
    virtual ClauseState fail() = 0;

    virtual bool hasTag(const std::wstring& tag) const = 0;
    // False when both join the same two empires and a clause of this one denies a tag of the other.
    virtual bool isCompatible(const ITreaty& other) const = 0;
    virtual empire* getToEmpire() const = 0;
    virtual empire* getFromEmpire() const = 0;
    virtual void markEnded() = 0; // once set, never cleared
    virtual bool isEnded() const = 0;
    virtual int32_t getState() const = 0;
    // On this machine; a player's answer is a command (`TreatyAnswerCommand`).
    virtual void setState(int32_t state) = 0;
    virtual int32_t getID() const = 0;
    virtual void setID(int32_t id) = 0;
    // The treaty's save record.
    virtual void save(SaveFileWriter& out) const = 0;
};

// A new empty treaty (state proposed, id 0, one reference for the caller).
ITreaty* createTreaty(empire* from, empire* to);

// Queues the treaty with `from`, then with `to`: each empire's next update activates it (runHooks: the begin hooks
// run in the proposer's update) or files it by its state.
void assignTreaty(ITreaty* treaty, bool runHooks);
// Offers the treaty as its proposer's player's command (`TreatyProposalCommand`): a first clause that is offensive
// imposes it at once; otherwise it becomes the pending proposal of both empires under a new id. False (nothing
// kept) when a proposal between the two is pending already. The caller keeps its reference.
bool proposeTreaty(ITreaty* treaty);
// Whether proposing the treaty imposes it: its first clause is offensive.
bool isImposed(const ITreaty& treaty);
