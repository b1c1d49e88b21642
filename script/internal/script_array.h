// The script container template `array<T>`: reference-counted, garbage-collected, one element type.
#pragma once
#include <atomic>

namespace AngelScript {
class asIScriptEngine;
class asITypeInfo;
}

// The object behind a script `array<T>`. Number and bool elements are stored by value; object elements as
// pointers to separately created objects; handles as pointers (null when empty). The reference count is
// interlocked, the elements are not locked: one thread changes an array at a time.
class asCArrayObject {
public:
    // Factories. Each returns null when the size check fails (the script exception "Too large array size" is
    // then set) or the buffer cannot be had ("Out of memory").
    static asCArrayObject* create(AngelScript::asITypeInfo* type, unsigned length);
    static asCArrayObject* create(AngelScript::asITypeInfo* type, unsigned length, void* defaultValue);
    static asCArrayObject* createFromList(AngelScript::asITypeInfo* type, void* listBuffer);

    void addRef();
    void release();

    asCArrayObject& assign(const asCArrayObject& other);
    // The element's address (for object elements the object itself); null with "Out of range" past the end.
    void* at(unsigned index);
    unsigned length() const;
    void resize(unsigned count);
    void erase(unsigned index);
    void sort(bool ascending);

    // The garbage collector's view.
    int refCount() const;
    void setGcFlag();
    bool gcFlag() const;
    void enumReferences(AngelScript::asIScriptEngine* engine);
    void releaseAllReferences(AngelScript::asIScriptEngine* engine);

private:
    struct Buffer; // the element count and the elements, from the engine's allocator

    explicit asCArrayObject(AngelScript::asITypeInfo* type);
    virtual ~asCArrayObject();
    bool finishCreation(); // false when the array was thrown away
    void takeList(unsigned char* items, unsigned count);

    unsigned char* element(unsigned index) const;
    void* elementObject(unsigned index) const; // the stored pointer of an object or handle element
    void* elementSource(unsigned index) const;
    bool checkSize(unsigned count) const;
    bool roomForElements(unsigned count) const;
    Buffer* allocate(unsigned count, unsigned room = 0) const; // room: at least count
    bool chargeGrowth(unsigned room) const; // false when the run's byte budget has no room for it
    void fillDefault(Buffer* target, unsigned from, unsigned to) const;
    void copyElement(unsigned char* slot, void* source) const;
    void destroyElements(Buffer* target, unsigned from, unsigned to) const;

    std::atomic<int> refs{1};
    std::atomic<bool> gcMarked{false};
    AngelScript::asITypeInfo* objType; // holds one reference for the array's life
    Buffer* buffer = nullptr;          // null only while creation failed
    int subTypeId;
    bool holdsHandles;
    bool objectElements; // object or handle elements: slots hold pointers
    unsigned elementSize;

    friend class ArraySorter;
};

// Registers the template "array<class T>" and makes it the default array type (`T[]` means `array<T>`).
void registerScriptArray(AngelScript::asIScriptEngine* engine);
