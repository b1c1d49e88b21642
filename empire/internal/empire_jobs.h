// Deferred changes of an empire: other threads queue them and the empire's own update runs them.
#pragma once
#include <cstdint>

class empire;
class generic_object;

// A queued job; the empire owns it from addJob until it has run.
class empJob {
public:
    virtual ~empJob() = default;
    virtual void run(empire& target) = 0;
};

// Marks the empires of `bits` as met and tells the player of each new contact.
class meetMask : public empJob {
public:
    explicit meetMask(uint32_t meetBits) : bits(meetBits) {}
    void run(empire& target) override;

private:
    uint32_t bits;
};

// Adds the object to the empire's owned objects or takes it out. Holds a reference to the object until it has run
// (or is dropped unrun), so that an object that dies meanwhile is still there to be taken out.
class regObject : public empJob {
public:
    regObject(generic_object* object, bool add);
    ~regObject() override;
    regObject(const regObject&) = delete;
    regObject& operator=(const regObject&) = delete;
    void run(empire& target) override;

private:
    generic_object* held;
    bool adding;
};
