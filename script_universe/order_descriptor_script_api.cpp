// The order descriptor types of the universe interface: a descriptor's kind with two tagged arguments, as designs
// keep them and scripts build them. Handles point into the records that own them and keep nothing alive; the
// records are designs' own (`DesignOrder`), so a design hands its default orders out without a copy.
#include <mutex>
#include <unordered_set>

#include "orders/design_orders.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "script_universe/internal/object_api.h"
#include "script_universe/internal/object_natives.h"

using namespace AngelScript;

namespace {

// The descriptors scripts made and have not freed. Only these may be freed: a design's descriptor (or a pointer
// freed before) is refused instead of corrupting the heap.
class ScriptDescriptors {
public:
    // Takes ownership of the record and returns a plain pointer that stays valid until remove() is
    // given it.
    DesignOrder* add(DesignOrder record)
    {
        // The unique_ptr keeps the record until the set has its address; if the insertion throws,
        // the record is freed instead of lost.
        auto made = std::make_unique<DesignOrder>(std::move(record));
        std::lock_guard hold(lock);
        live.insert(made.get());
        return made.release();
    }
    bool remove(DesignOrder* record)
    {
        std::lock_guard hold(lock);
        // The pointer is only compared, not followed, so an address that is not in the set costs a
        // lookup and nothing else. Erasing and deleting under one lock lets just one of two
        // threads freeing the same descriptor succeed.
        if (live.erase(record) == 0)
            return false;
        delete record;
        return true;
    }

private:
    // Guards `live`, which scripts on several threads may change at once.
    std::mutex lock;
    std::unordered_set<DesignOrder*> live;
};

ScriptDescriptors& scriptDescriptors()
{
    // Built on first use and shared by every engine in the process, so a descriptor made through
    // one engine can be freed through another.
    static ScriptDescriptors descriptors;
    return descriptors;
}

unsigned argumentType(const DesignOrderArgument* a) { return a->type; }
ScriptString* textIf(const DesignOrderArgument* a, unsigned type)
{
    // A tag that does not match gives a null handle rather than converted text, and so does a
    // failure while making the string.
    return a->type == type ? guardNative<ScriptString*>(nullptr, [&] { return newScriptString(a->text); }) : nullptr;
}
ScriptString* getString(const DesignOrderArgument* a) { return textIf(a, OA_String); }
ScriptString* getCommonString(const DesignOrderArgument* a) { return textIf(a, OA_CommonString); }
// Nothing is converted: after setBool(true), getFloat(2.5) returns 2.5, getFloat() returns 0 and
// getString() returns null.
float getFloatOr(const DesignOrderArgument* a, float fallback) { return a->type == OA_Float ? a->number : fallback; }
float getFloat(const DesignOrderArgument* a) { return getFloatOr(a, 0); }
bool getBoolOr(const DesignOrderArgument* a, bool fallback) { return a->type == OA_Bool ? a->flag : fallback; }
bool getBool(const DesignOrderArgument* a) { return getBoolOr(a, false); }

// A null string stores an empty text; the handle the script passed is given up either way.
void storeText(DesignOrderArgument* a, ScriptString* text, unsigned type)
{
    // The whole argument is replaced, so the number and flag of an earlier value do not linger
    // behind the new tag.
    guardNative([&] {
        *a = DesignOrderArgument{type, text ? text->wide() : std::wstring(), 0, false};
    });
    // The engine hands a string@ parameter over with a reference that the native must release.
    // This waits until the text is copied, and stands outside the guard so that a failed copy
    // still gives the reference up.
    if (text)
        text->release();
}
void setString(DesignOrderArgument* a, ScriptString* text) { storeText(a, text, OA_String); }
// Shares the text field with setString and differs in the tag alone, so getString returns null for
// what is stored here.
void setCommonString(DesignOrderArgument* a, ScriptString* text) { storeText(a, text, OA_CommonString); }
void setFloat(DesignOrderArgument* a, float value) { *a = DesignOrderArgument{OA_Float, {}, value, false}; }
void setBool(DesignOrderArgument* a, bool value) { *a = DesignOrderArgument{OA_Bool, {}, 0, value}; }

unsigned descriptorType(const DesignOrder* d) { return d->type; }
// Changes the kind alone; both arguments keep their tags and values.
void setDescriptorType(DesignOrder* d, unsigned type) { d->type = type; }
// Points into the descriptor itself, so the handle must not be used once the descriptor is freed.
// The same native serves the const and the non-const declaration.
DesignOrderArgument* firstArgument(DesignOrder* d) { return &d->arguments[0]; }
DesignOrderArgument* secondArgument(DesignOrder* d) { return &d->arguments[1]; }
ScriptString* descriptorText(const DesignOrder* d)
{
    return guardNative<ScriptString*>(nullptr, [&] { return newScriptString(descriptorOf(*d).toString()); });
}

DesignOrder* createByType(unsigned type)
{
    return guardNative<DesignOrder*>(nullptr, [&] {
        // Both arguments keep their default-constructed state until the script fills them through
        // arg1() and arg2().
        DesignOrder record;
        record.type = type;
        return scriptDescriptors().add(std::move(record));
    });
}
DesignOrder* createFromText(const ScriptString& text)
{
    return guardNative<DesignOrder*>(nullptr, [&] {
        // The parsed descriptor is converted to a design's record before it is stored, so made and
        // design-owned descriptors share one layout and one set of natives.
        return scriptDescriptors().add(designOrderOf(parseOrderDescriptorText(text.wide())));
    });
}
DesignOrder* createFromParts(const ScriptString& name, const ScriptString& first, const ScriptString& second)
{
    return guardNative<DesignOrder*>(nullptr, [&] {
        // The parser takes the two arguments by address, so the wide copies need names that last
        // through the call.
        const std::wstring a = first.wide(), b = second.wide();
        return scriptDescriptors().add(designOrderOf(parseOrderDescriptor(name.wide(), &a, &b)));
    });
}
void freeDescriptor(DesignOrder* d)
{
    // A null handle is ignored without an exception; the exception is raised only when remove()
    // does not find the pointer.
    if (d && !scriptDescriptors().remove(d))
        setScriptException("Cannot free an OrderDescriptor@ that the script did not create");
}

} // namespace

void registerOrderDescriptorTypes(const UniverseRegistrar& r)
{
    // Without counting, the engine neither extends nor ends a record's life, so scripts must pass
    // what they create to freeOrderDescriptor. Both types come before the methods because arg1()
    // and arg2() name OrderArgument, and the order enumerations must already be registered.
    r.type("OrderArgument", asOBJ_REF | asOBJ_NOCOUNT);
    r.type("OrderDescriptor", asOBJ_REF | asOBJ_NOCOUNT);
    r.methods("OrderArgument",
              {onBoth("OrderArgumentType get_type() const", asFUNCTION(argumentType)),
               onBoth("string@ getString() const", asFUNCTION(getString)),
               onBoth("string@ getCommonString() const", asFUNCTION(getCommonString)),
               onBoth("float getFloat() const", asFUNCTION(getFloat)),
               onBoth("float getFloat(float) const", asFUNCTION(getFloatOr)),
               onBoth("bool getBool() const", asFUNCTION(getBool)),
               onBoth("bool getBool(bool) const", asFUNCTION(getBoolOr)),
               onBoth("void setString(string@)", asFUNCTION(setString)),
               onBoth("void setCommonString(string@)", asFUNCTION(setCommonString)),
               onBoth("void setFloat(float)", asFUNCTION(setFloat)),
               onBoth("void setBool(bool)", asFUNCTION(setBool))});
    r.methods("OrderDescriptor",
              {onBoth("OrderType get_type() const", asFUNCTION(descriptorType)),
               onBoth("void set_type(OrderType)", asFUNCTION(setDescriptorType)),
               onBoth("OrderArgument@ arg1()", asFUNCTION(firstArgument)),
               onBoth("const OrderArgument@ arg1() const", asFUNCTION(firstArgument)),
               onBoth("OrderArgument@ arg2()", asFUNCTION(secondArgument)),
               onBoth("const OrderArgument@ arg2() const", asFUNCTION(secondArgument)),
               onBoth("string@ toString() const", asFUNCTION(descriptorText))});
    r.functions({onBoth("OrderDescriptor@ createOrderDescriptor(OrderType type)", asFUNCTION(createByType)),
                 onBoth("OrderDescriptor@ createOrderDescriptor(const string&in)", asFUNCTION(createFromText)),
                 onBoth("OrderDescriptor@ createOrderDescriptor(const string&in, const string&in, const string&in)",
                        asFUNCTION(createFromParts)),
                 onBoth("void freeOrderDescriptor(OrderDescriptor@)", asFUNCTION(freeDescriptor))});
}
