// The script dictionary: storing, reading and deleting values by key, the cursor, and the collector's view.
#include "script/internal/script_dictionary.h"

#include "script/script_string.h"

#include <angelscript.h>

#include <algorithm>
#include <cstring>
#include <utility>

using namespace AngelScript;

namespace {

constexpr std::uint32_t gcFlagBit = 0x80000000u;
constexpr int handleBits = asTYPEID_OBJHANDLE | asTYPEID_HANDLETOCONST;

bool isObjectType(int typeId)
{
    return (typeId & (asTYPEID_MASK_OBJECT | asTYPEID_OBJHANDLE)) != 0;
}

// Script arguments live on the engine's stack, which aligns them to 4 bytes only: copy, never dereference.
template <class T>
void writeTo(void* at, T value)
{
    std::memcpy(at, &value, sizeof value);
}

}

CScriptDictionary::CScriptDictionary(asIScriptEngine* owner) : engine(owner) {}

CScriptDictionary::~CScriptDictionary()
{
    deleteAll();
}

CScriptDictionary* CScriptDictionary::create(asITypeInfo* type)
{
    auto* dict = new CScriptDictionary(type->GetEngine());
    type->GetEngine()->NotifyGarbageCollectorOfNewObject(dict, type);
    return dict;
}

void CScriptDictionary::addRef()
{
    refs = (refs & ~gcFlagBit) + 1;
}

void CScriptDictionary::release()
{
    refs = (refs & ~gcFlagBit) - 1;
    if (refs == 0)
        delete this;
}

CScriptDictionary::Value CScriptDictionary::makeValue(void* value, int typeId) const
{
    Value v;
    v.integer = 0;
    v.typeId = typeId;
    if (typeId & asTYPEID_OBJHANDLE) {
        std::memcpy(&v.object, value, sizeof v.object);
        if (v.object)
            engine->AddRefScriptObject(v.object, engine->GetTypeInfoById(typeId & ~handleBits));
    } else if (typeId & asTYPEID_MASK_OBJECT) {
        v.object = engine->CreateScriptObjectCopy(value, engine->GetTypeInfoById(typeId));
    } else {
        const int size = engine->GetSizeOfPrimitiveType(typeId);
        if (size > 0)
            std::memcpy(v.bytes, value, std::min<size_t>(size_t(size), sizeof v.bytes));
    }
    return v;
}

void CScriptDictionary::releaseValue(Value& value) const
{
    if (isObjectType(value.typeId) && value.object)
        engine->ReleaseScriptObject(std::exchange(value.object, nullptr),
                                    engine->GetTypeInfoById(value.typeId & ~handleBits));
}

// A new key invalidates the cursor; a new value for a present key does not. The old value is released last, as
// its release may run script code that looks at this dictionary.
void CScriptDictionary::store(const ScriptString& key, const Value& value)
{
    auto it = entries.find(key.units());
    if (it == entries.end()) {
        cursorValid = false;
        try {
            entries.emplace(key.units(), value);
        } catch (...) {
            Value lost = value;
            releaseValue(lost);
            throw;
        }
        return;
    }
    Value old = std::exchange(it->second, value);
    releaseValue(old);
}

void CScriptDictionary::set(const ScriptString& key, void* value, int typeId)
{
    store(key, makeValue(value, typeId));
}

// Writes the stored value into `value` as the wanted type, when it can be given as that type.
bool CScriptDictionary::readValue(const Value& stored, void* value, int typeId) const
{
    if ((typeId & asTYPEID_OBJHANDLE) && isObjectType(stored.typeId)) {
        asITypeInfo* storedType = engine->GetTypeInfoById(stored.typeId & ~handleBits);
        asITypeInfo* wantedType = engine->GetTypeInfoById(typeId & ~handleBits);
        if (!stored.object) {
            writeTo<void*>(value, nullptr);
            return storedType == wantedType;
        }
        void* cast = nullptr; // a successful cast comes with one added reference
        engine->RefCastObject(stored.object, storedType, wantedType, &cast);
        if (!cast)
            return false;
        writeTo(value, cast);
        return true;
    }
    if (typeId == stored.typeId && (typeId & asTYPEID_MASK_OBJECT))
        return engine->AssignScriptObject(value, stored.object, engine->GetTypeInfoById(typeId)) >= 0;
    if (typeId == stored.typeId && !isObjectType(typeId)) {
        const int size = engine->GetSizeOfPrimitiveType(typeId);
        std::memcpy(value, stored.bytes, std::min<size_t>(size_t(std::max(size, 0)), sizeof stored.bytes));
        return true;
    }
    if (typeId == asTYPEID_DOUBLE && stored.typeId == asTYPEID_INT64) {
        writeTo(value, double(stored.integer));
        return true;
    }
    if (typeId == asTYPEID_INT64 && stored.typeId == asTYPEID_DOUBLE) {
        writeTo(value, std::int64_t(stored.real)); // truncates toward zero
        return true;
    }
    return false;
}

bool CScriptDictionary::get(const ScriptString& key, void* value, int typeId) const
{
    const auto it = entries.find(key.units());
    return it != entries.end() && readValue(it->second, value, typeId);
}

bool CScriptDictionary::exists(const ScriptString& key) const
{
    return entries.count(key.units()) != 0;
}

void CScriptDictionary::remove(const ScriptString& key)
{
    const auto it = entries.find(key.units());
    if (it == entries.end())
        return;
    if (cursorValid && cursor == it)
        cursorValid = false;
    Value old = it->second;
    entries.erase(it);
    releaseValue(old);
}

void CScriptDictionary::deleteAll()
{
    Entries old;
    old.swap(entries);
    cursorValid = false;
    for (auto& [key, value] : old)
        releaseValue(value);
}

bool CScriptDictionary::resetIter() const
{
    cursor = entries.begin();
    cursorValid = cursor != entries.end();
    return cursorValid;
}

bool CScriptDictionary::advance() const
{
    if (!cursorValid)
        return false;
    ++cursor;
    cursorValid = cursor != entries.end();
    return cursorValid;
}

bool CScriptDictionary::getCurrent(void* value, int typeId) const
{
    return cursorValid && readValue(cursor->second, value, typeId);
}

bool CScriptDictionary::getCurrentName(ScriptString& name) const
{
    if (!cursorValid)
        return false;
    name.units() = cursor->first;
    return true;
}

int CScriptDictionary::refCount() const
{
    return int(refs & ~gcFlagBit);
}

void CScriptDictionary::setGcFlag()
{
    refs |= gcFlagBit;
}

bool CScriptDictionary::gcFlag() const
{
    return (refs & gcFlagBit) != 0;
}

void CScriptDictionary::enumReferences(asIScriptEngine* gcEngine)
{
    for (const auto& [key, value] : entries) {
        if (isObjectType(value.typeId) && value.object)
            gcEngine->GCEnumCallback(value.object);
    }
}

void CScriptDictionary::releaseAllReferences(asIScriptEngine*)
{
    deleteAll();
}
