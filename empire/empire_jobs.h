// Deferred changes of an empire: other threads queue them and the empire's own update runs them.
#pragma once
#include <cstdint>

class empire;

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
