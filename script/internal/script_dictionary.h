// The script type `dictionary`: text keys to values of any script type, with one iteration cursor.
#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace AngelScript {
class asIScriptEngine;
class asITypeInfo;
}
class ScriptString;

// The object behind a script `dictionary`. It belongs to the scripts of one thread at a time: neither the
// reference count nor the entries are locked.
class CScriptDictionary {
public:
    // A new empty dictionary with one reference, announced to the engine's garbage collector.
    static CScriptDictionary* create(AngelScript::asITypeInfo* dictionaryType);

    void addRef();
    void release();

    // `value` points where a script passes an argument of the type: to the handle for handles, to the object for
    // objects, to the number for primitives (int64 and double for the typed overloads).
    void set(const ScriptString& key, void* value, int typeId);
    // True only when the key exists and its value can be given as the wanted type (int64 and double convert).
    bool get(const ScriptString& key, void* value, int typeId) const;
    bool exists(const ScriptString& key) const;
    void remove(const ScriptString& key); // the script's `delete`
    void deleteAll();

    // The cursor walks the keys in order; any new key or deletion under it invalidates it.
    bool resetIter() const;
    bool advance() const;
    bool getCurrent(void* value, int typeId) const;
    bool getCurrentName(ScriptString& name) const;

    // The garbage collector's view.
    int refCount() const;
    void setGcFlag();
    bool gcFlag() const;
    void enumReferences(AngelScript::asIScriptEngine* engine);
    void releaseAllReferences(AngelScript::asIScriptEngine* engine);

private:
    // One stored value: an object pointer (objects and handles) or the bytes of a primitive, and its type id.
    struct Value {
        union {
            void* object;
            std::int64_t integer;
            double real;
            unsigned char bytes[8];
        };
        int typeId;
    };
    using Entries = std::map<std::u16string, Value>; // u16string orders unsigned unit by unit, a prefix first

    explicit CScriptDictionary(AngelScript::asIScriptEngine* engine);
    virtual ~CScriptDictionary();

    Value makeValue(void* value, int typeId) const;
    void releaseValue(Value& value) const;
    bool readValue(const Value& stored, void* value, int typeId) const;
    void store(const ScriptString& key, const Value& value);

    AngelScript::asIScriptEngine* engine;
    std::uint32_t refs = 1; // the low 31 bits count references, the top bit is the collector's flag
    Entries entries;
    mutable Entries::const_iterator cursor;
    mutable bool cursorValid = false;
};

// Registers "dictionary" with every method bound directly.
void registerScriptDictionary(AngelScript::asIScriptEngine* engine);
// For a script library without native calls: the same through the generic interface, without the six cursor
// methods.
void registerScriptDictionaryGeneric(AngelScript::asIScriptEngine* engine);
