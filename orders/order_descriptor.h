// The text form of automation orders that ship designs and scripts keep: a kind and two tagged arguments.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "orders/order.h"

class BitStream;
class SaveFileReader;
class SaveFileWriter;

// Script enum "OrderArgumentType".
enum OrderArgumentType : unsigned { OA_None = 0, OA_CommonString = 1, OA_String = 2, OA_Float = 3, OA_Bool = 4 };

// Script type "OrderArgument": a tagged value. An interned text is shared, an own text is copied with the argument.
class OrderArgument {
public:
    OrderArgument() = default;
    OrderArgument(const OrderArgument& other) { *this = other; }
    OrderArgument& operator=(const OrderArgument& other);

    static OrderArgument commonString(const std::wstring& text); // interned in the common-string table
    static OrderArgument ownString(const std::wstring& text);
    static OrderArgument number(float value);
    static OrderArgument flag(bool value);

    OrderArgumentType getType() const { return tag; }
    // The value when the tag matches, else the default.
    float getFloat(float fallback) const { return tag == OA_Float ? floatValue : fallback; }
    bool getBool(bool fallback) const { return tag == OA_Bool ? boolValue != 0 : fallback; }
    // The text of a common or own string; null for any other tag.
    const std::wstring* getString() const;

    // The records of a descriptor's argument (after its tag): false on a short or unknown network record; the
    // save reader throws SaveFileError 4 on a short file and 5 on an unknown tag.
    void write(BitStream& out) const;
    bool read(BitStream& in);
    void save(SaveFileWriter& out) const;
    void load(SaveFileReader& in);

private:
    OrderArgumentType tag = OA_None;
    const std::wstring* interned = nullptr; // OA_CommonString: the table's copy, never freed
    std::unique_ptr<std::wstring> owned;     // OA_String
    float floatValue = 0;
    unsigned char boolValue = 0;
};

// Script type "OrderDescriptor": a kind with two arguments; a new one has both `OA_None`.
class OrderDescriptor {
public:
    OrderDescriptor() = default;
    explicit OrderDescriptor(unsigned orderType) : type(orderType) {}

    // The order described, or null for kinds without a default construction and for the resource kinds whose
    // first argument is not a common string.
    std::unique_ptr<Order> createOrder() const;
    // "Name", "Name:first" or "Name:first:second" (empty for kinds without a name).
    std::wstring toString() const;

    // Network record: type (32 bits), then per argument its tag (32 bits) and value. False on a short record.
    void write(BitStream& out) const;
    bool read(BitStream& in);
    // Save record: type (4 bytes), then per argument its tag (4 bytes) and value.
    void save(SaveFileWriter& out) const;
    void load(SaveFileReader& in);

    unsigned type = OrdT_Unspecified;
    OrderArgument arg1, arg2;
};

// Parses a name and up to two argument texts (null when absent). Unknown names give kind 0.
OrderDescriptor parseOrderDescriptor(std::wstring_view name, const std::wstring* first, const std::wstring* second);
// Splits the text at every ':': one to three parts are a name and its texts; any other count gives kind 0.
OrderDescriptor parseOrderDescriptorText(std::wstring_view text);
// parseOrderDescriptor, then createOrder.
std::unique_ptr<Order> createOrderByName(std::wstring_view name, const std::wstring* first,
                                         const std::wstring* second);
