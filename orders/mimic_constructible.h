// The display-only construction item of a network client's replica.
#pragma once
#include <string>

#include "orders/construction/constructible.h"

// Stands in a replica's queue for what the client asked the server to build, until the server's own queue replaces
// it: it has a name, no costs and never finishes.
class mimic_constructible : public constructible {
public:
    explicit mimic_constructible(std::wstring shownName) : name(std::move(shownName)) {}

    bool advance(generic_object*, float) override { return false; }
    std::wstring displayName() const override { return name; }
    std::wstring typeText() const override { return name; }
    constructible* copy() const override { return new mimic_constructible(name); }

private:
    std::wstring name;
};
