// The working layout that design scripts and loaders fill before a design is built from it, and the records of
// the default orders a design carries.
#pragma once
#include <irrlicht/vector2d.h>

#include <cstdint>
#include <string>
#include <vector>

#include "design/design_settings.h"

class SubSystemDef;

// One argument of a design's default order, in the form saves keep it: its type (an OrderArgumentType: 0 none,
// 1 common string, 2 string, 3 float, 4 bool) and its value.
struct DesignOrderArgument {
    uint32_t type = 0;
    std::wstring text;
    float number = 0;
    bool flag = false;
    bool operator==(const DesignOrderArgument&) const = default;
};

// A default order: the order type and its two arguments, or (from files older than version 38) only its text form,
// "name:argument:argument". The orders library turns it into an order.
struct DesignOrder {
    uint32_t type = 0;
    DesignOrderArgument arguments[2];
    std::wstring text;
    bool operator==(const DesignOrder&) const = default;
};

// One placed subsystem: its definition, its scale relative to the hull, its place and the index of the entry it
// is linked to (-1 none).
struct hullDraftEntry {
    const SubSystemDef* definition = nullptr;
    float scale = 1;
    irr::core::vector2df position;
    int32_t link = -1;
};

// A plain record, copied by value; a design's constructor reads it and leaves it unchanged.
struct hullDraft {
    std::vector<hullDraftEntry> entries;
    float scale = 1;
    int32_t metaData = 0;
    DesignSettings settings;
    std::vector<DesignOrder> orders;
    bool appendOrders = false;

    // Scale 1, no entries or orders, the default settings; metaData and appendOrders stay.
    void reset()
    {
        entries.clear();
        orders.clear();
        scale = 1;
        settings = DesignSettings();
    }
};
