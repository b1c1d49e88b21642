// What building a design throws when the design breaks one of the game's rules.
#pragma once
#include <string>

// The text is already translated.
class hullCreationError {
public:
    explicit hullCreationError(std::wstring translated) : text(std::move(translated)) {}
    virtual ~hullCreationError() = default;
    std::wstring text;
};

// The subsystems take more room than the hull offers: the translated text, then the room used and offered.
class hullSpaceError : public hullCreationError {
public:
    hullSpaceError(std::wstring translated, float usedSpace, float availableSpace)
        : hullCreationError(std::move(translated)), used(usedSpace), available(availableSpace)
    {
    }
    float used, available;
};
