// Descriptor arguments, and the network and save records of arguments and descriptors.
#include "foundation/bit_stream.h"
#include "foundation/common_strings.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "foundation/wire_encodings.h"
#include "orders/order_descriptor.h"

// Holds the arguments of an order descriptor as tagged values and moves them to and from network
// and save records. The named constructors set the tag together with the field it stands for, and
// the writers pick the field by that tag, so the two must agree. A record is the tag as 32 bits
// and then its value, or nothing more for an empty argument. An unknown tag makes network reading
// return false and loading throw. Copying shares an interned string but duplicates an owned one.
OrderArgument& OrderArgument::operator=(const OrderArgument& other)
{
    if (this == &other)
        return *this;
    tag = other.tag;
    interned = other.interned;
    owned = other.owned ? std::make_unique<std::wstring>(*other.owned) : nullptr;
    floatValue = other.floatValue;
    boolValue = other.boolValue;
    return *this;
}

OrderArgument OrderArgument::commonString(const std::wstring& text)
{
    OrderArgument a;
    a.tag = OA_CommonString;
    a.interned = internCommonString(text);
    return a;
}

OrderArgument OrderArgument::ownString(const std::wstring& text)
{
    OrderArgument a;
    a.tag = OA_String;
    a.owned = std::make_unique<std::wstring>(text);
    return a;
}

OrderArgument OrderArgument::number(float value)
{
    OrderArgument a;
    a.tag = OA_Float;
    a.floatValue = value;
    return a;
}

OrderArgument OrderArgument::flag(bool value)
{
    OrderArgument a;
    a.tag = OA_Bool;
    // Kept as exactly 0 or 1; save writes this value as a whole byte, while the network record
    // spends one bit on it.
    a.boolValue = value ? 1 : 0;
    return a;
}

const std::wstring* OrderArgument::getString() const
{
    // An owned string belongs to this argument, so the pointer to it lasts only until the argument
    // is reassigned or destroyed.
    if (tag == OA_CommonString)
        return interned;
    return tag == OA_String ? owned.get() : nullptr;
}

void OrderArgument::write(BitStream& out) const
{
    out.Write(uint32_t(tag));
    switch (tag) {
    case OA_CommonString: writeWideString(out, *interned); break;
    case OA_String: writeWideString(out, *owned); break;
    case OA_Float: out.Write(floatValue); break;
    case OA_Bool: out.WriteBit(boolValue != 0); break;
    default: break;
    }
}

// The argument is assigned only after its value has been read in full, so a false return leaves
// the old content in place.
bool OrderArgument::read(BitStream& in)
{
    uint32_t code = 0;
    if (!in.Read(code))
        return false;
    std::wstring text;
    float value = 0;
    switch (code) {
    case OA_None: *this = OrderArgument(); return true;
    case OA_CommonString:
        if (!readWideString(in, text))
            return false;
        *this = commonString(text);
        return true;
    case OA_String:
        if (!readWideString(in, text))
            return false;
        *this = ownString(text);
        return true;
    case OA_Float:
        if (!in.Read(value))
            return false;
        *this = number(value);
        return true;
    case OA_Bool:
        // ReadBit returns the bit itself and has no result left to report the end of the data, so
        // the count is checked first.
        if (in.GetNumberOfUnreadBits() < 1)
            return false;
        *this = flag(in.ReadBit());
        return true;
    default: return false;
    }
}

void OrderArgument::save(SaveFileWriter& out) const
{
    out.write(uint32_t(tag));
    switch (tag) {
    case OA_CommonString: writeCommonStringRef(*interned, out); break;
    case OA_String: writeSaveString(*owned, out); break;
    case OA_Float: out.write(floatValue); break;
    case OA_Bool: out.write(uint8_t(boolValue)); break;
    default: break;
    }
}

void OrderArgument::load(SaveFileReader& in)
{
    std::wstring text;
    switch (in.read<uint32_t>()) {
    case OA_None: *this = OrderArgument(); return;
    case OA_CommonString: *this = commonString(*readCommonStringRef(in)); return;
    case OA_String:
        readSaveString(text, in);
        *this = ownString(text);
        return;
    case OA_Float: *this = number(in.read<float>()); return;
    case OA_Bool: *this = flag(in.read<uint8_t>() != 0); return;
    // An unknown tag does not tell how long its value is, so nothing after it could be read in
    // step.
    default: throw SaveFileError(5, "Invalid order argument");
    }
}

void OrderDescriptor::write(BitStream& out) const
{
    out.Write(uint32_t(type));
    arg1.write(out);
    arg2.write(out);
}

bool OrderDescriptor::read(BitStream& in)
{
    uint32_t code = 0;
    // Read into locals, so that if either argument fails the descriptor still has its old type and
    // arguments.
    OrderArgument first, second;
    if (!in.Read(code) || !first.read(in) || !second.read(in))
        return false;
    type = code;
    arg1 = first;
    arg2 = second;
    return true;
}

void OrderDescriptor::save(SaveFileWriter& out) const
{
    out.write(uint32_t(type));
    arg1.save(out);
    arg2.save(out);
}

void OrderDescriptor::load(SaveFileReader& in)
{
    // Filled in the order save wrote. Each argument takes just what its tag calls for, which
    // leaves the reader at the start of the next.
    type = in.read<uint32_t>();
    arg1.load(in);
    arg2.load(in);
}
