// Converting between designs' order records and order descriptors.
#include "orders/design_orders.h"

namespace {

// Converts both ways between the order record a design keeps and an order descriptor, copying the
// type and the two arguments field by field. Toward a descriptor, a record with text but no type
// is parsed instead. Toward a record, only the type and arguments are filled in.
OrderArgument argumentOf(const DesignOrderArgument& record)
{
    switch (record.type) {
    case OA_CommonString: return OrderArgument::commonString(record.text);
    case OA_String: return OrderArgument::ownString(record.text);
    case OA_Float: return OrderArgument::number(record.number);
    case OA_Bool: return OrderArgument::flag(record.flag);
    default: return {};
    }
}

DesignOrderArgument recordOf(const OrderArgument& argument)
{
    DesignOrderArgument record;
    record.type = argument.getType();
    // A null string means there is no text to copy, and the record's text stays as constructed.
    if (const std::wstring* text = argument.getString())
        record.text = *text;
    record.number = argument.getFloat(0);
    record.flag = argument.getBool(false);
    return record;
}

} // namespace

OrderDescriptor descriptorOf(const DesignOrder& record)
{
    // Text counts only while the type is unspecified; once a type is set, the arguments decide.
    if (record.type == OrdT_Unspecified && !record.text.empty())
        return parseOrderDescriptorText(record.text);
    OrderDescriptor descriptor(record.type);
    descriptor.arg1 = argumentOf(record.arguments[0]);
    descriptor.arg2 = argumentOf(record.arguments[1]);
    return descriptor;
}

DesignOrder designOrderOf(const OrderDescriptor& descriptor)
{
    DesignOrder record;
    record.type = descriptor.type;
    record.arguments[0] = recordOf(descriptor.arg1);
    record.arguments[1] = recordOf(descriptor.arg2);
    return record;
}
