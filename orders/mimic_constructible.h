// The display-only construction item of a network client's replica.
#pragma once
#include <string>

#include "orders/construction/constructible.h"

// Stands in a replica's queue for what the client asked the server to build, until the server's own queue replaces
// it: it has a name, no costs and never finishes. The server's object state may give it a description and the costs
// of the item it shows (then its progress is theirs).
class mimic_constructible : public constructible {
public:
    explicit mimic_constructible(std::wstring shownName, float shownProgress = 0)
        : text(std::move(shownName)), kindText(text), progressValue(shownProgress) {}
    mimic_constructible(std::wstring shownName, std::wstring shownDescription)
        : text(std::move(shownName)), kindText(text), descriptionText(std::move(shownDescription)), progressValue(0)
    {
    }

    void build(generic_object*) override {}
    bool pay(generic_object*, float) override { return false; }
    float progress() const override { return progressValue > 0 ? progressValue : constructible::progress(); }
    std::wstring name() const override { return text; }
    std::wstring kind() const override { return kindText; }
    std::wstring description() const override { return descriptionText.empty() ? text : descriptionText; }

private:
    std::wstring text;
    std::wstring kindText;
    std::wstring descriptionText;
    float progressValue;
};
