// Construction-queue items: what they cost, how an object pays for them step by step and what they build.
#pragma once
#include <string>
#include <vector>

#include "universe/order_link.h"

class generic_object;
class SaveFileReader;
class SaveFileWriter;
class subSystem;

// One item of an object's build queue. The queue owns it; it runs on the thread that ticks its object, under that
// object's system lock.
class constructible {
public:
    virtual ~constructible() = default;

    // Produces the result on the building object (nothing when what it needs is gone).
    virtual void build(generic_object* object) = 0;
    // Whether the item may stay in, or be added again to, the object's queue.
    virtual bool isValid(generic_object* object) { return true; }
    virtual std::wstring name() const { return {}; }
    // The text of the "built" message.
    virtual std::wstring description() const { return name(); }
    // The kind of item as players read it.
    virtual std::wstring kind() const { return {}; }
    // Pays one step of `rate` seconds out of the object's states; true once every cost is settled.
    virtual bool pay(generic_object* object, float rate);
    // 0 to 1: halfway between the least and the mean paid share of the costs; 1 without costs.
    virtual float progress() const;
    // How loudly the "built" message is posted: 1 normal, 2 or more important, 0 or less minor.
    virtual int messageClass() const { return 1; }
    // The item's record, starting with its kind byte (0: loads as nothing).
    virtual void save(SaveFileWriter& out) const;
    // A copy for a repeating queue, or null.
    virtual constructible* clone() const { return nullptr; }

    // One item read back, or null for one that loads as nothing. SaveFileError 4 on a short read, 5 for a design
    // or resource the file names and the game does not have.
    static constructible* load(SaveFileReader& in);

    std::vector<ItemCost> costs; // amount in `value`, what is paid so far in `paid`

protected:
    // Adds to the cost of a resource (the entry is made at 0 when missing).
    void addCost(const std::wstring& resource, float amount);
    // Adds every cost of the instance, times `times`.
    void addCostsOf(const subSystem& instance, float times);
    // The cost list: a 16-bit count, then per entry the resource's common-string index, the amount and the paid
    // part. Reading refuses a count larger than the bytes left could hold.
    void saveCosts(SaveFileWriter& out) const;
    void loadCosts(SaveFileReader& in);
};

// The most ships an empire may have (0: no limit), from the game's "LIMIT_SHIPS".
int shipLimit();
