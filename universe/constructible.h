// Construction-queue items as objects hold them: what they cost and how an object pays for them step by step. The
// orders library derives the items (ships, structures) and makes them from their records.
#pragma once
#include <string>
#include <vector>

class generic_object;
class SaveFileReader;
class SaveFileWriter;

// One cost of a construction item.
struct ItemCost {
    std::wstring resource;
    float value = 0;
    float paid = 0;
};

// One item of an object's build queue. The queue owns it (deleting an item is the queue's); it runs on the thread
// that ticks its object, under that object's system lock.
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

    // Adds to the cost of a resource (the entry is made at 0 when missing).
    void addCost(const std::wstring& resource, float amount);

    std::vector<ItemCost> costs; // amount in `value`, what is paid so far in `paid`

protected:
    // The cost list: a 16-bit count, then per entry the resource's common-string index, the amount and the paid
    // part. Reading refuses a count larger than the bytes left could hold.
    void saveCosts(SaveFileWriter& out) const;
    void loadCosts(SaveFileReader& in);
};
