// The script array object: creation, element storage, resizing and the garbage collector's view.
#include "script/internal/script_array.h"

#include "script/script_exception.h"
#include "script/script_limits.h"

#include <angelscript.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

using namespace AngelScript;

// The element count and the room for elements, then the elements; the two words keep 8-byte elements aligned.
struct asCArrayObject::Buffer {
    asDWORD count;
    asDWORD room; // elements the buffer holds at most; at least count
    unsigned char* data() { return reinterpret_cast<unsigned char*>(this + 1); }
};

namespace {

// The largest buffer the element count may describe, whatever the element size.
constexpr unsigned maxArrayBytes = 4294967288u;

bool contextFailed()
{
    asIScriptContext* ctx = asGetActiveContext();
    return ctx && ctx->GetState() == asEXECUTION_EXCEPTION;
}

}

asCArrayObject::asCArrayObject(asITypeInfo* type)
    : objType(type),
      subTypeId(type->GetSubTypeId()),
      holdsHandles((subTypeId & asTYPEID_OBJHANDLE) != 0),
      objectElements((subTypeId & (asTYPEID_MASK_OBJECT | asTYPEID_OBJHANDLE)) != 0)
{
    objType->AddRef();
    elementSize = objectElements ? unsigned(sizeof(void*))
                                 : unsigned(std::max(1, type->GetEngine()->GetSizeOfPrimitiveType(subTypeId)));
}

asCArrayObject::~asCArrayObject()
{
    if (buffer) {
        destroyElements(buffer, 0, buffer->count);
        asFreeMem(buffer);
    }
    objType->Release();
}

asCArrayObject* asCArrayObject::create(asITypeInfo* type, unsigned length)
{
    auto* array = new asCArrayObject(type);
    if (array->checkSize(length) && array->roomForElements(length) && (array->buffer = array->allocate(length)))
        array->fillDefault(array->buffer, 0, length);
    return array->finishCreation() ? array : nullptr;
}

asCArrayObject* asCArrayObject::create(asITypeInfo* type, unsigned length, void* defaultValue)
{
    auto* array = new asCArrayObject(type);
    if (array->checkSize(length) && array->roomForElements(length) && (array->buffer = array->allocate(length))) {
        for (unsigned i = 0; i < length; ++i)
            array->copyElement(array->element(i), defaultValue);
    }
    return array->finishCreation() ? array : nullptr;
}

// The initialisation list is the element count followed by the elements, packed. Numbers are copied; handles and
// objects of reference types arrive as pointers that the array takes over (the slot in the list is cleared so the
// engine does not release it); objects of value types lie in the list itself and are copied.
asCArrayObject* asCArrayObject::createFromList(asITypeInfo* type, void* listBuffer)
{
    auto* array = new asCArrayObject(type);
    asUINT count;
    std::memcpy(&count, listBuffer, sizeof count);
    auto* items = static_cast<unsigned char*>(listBuffer) + sizeof count;
    if (array->checkSize(count) && (array->buffer = array->allocate(count)))
        array->takeList(items, count);
    return array->finishCreation() ? array : nullptr;
}

void asCArrayObject::takeList(unsigned char* items, unsigned count)
{
    asITypeInfo* subType = objType->GetSubType();
    if (!objectElements || holdsHandles || (subType->GetFlags() & asOBJ_REF)) {
        std::memcpy(buffer->data(), items, size_t(count) * elementSize);
        if (objectElements)
            std::memset(items, 0, size_t(count) * elementSize);
        return;
    }
    for (unsigned i = 0; i < count; ++i)
        copyElement(element(i), items + size_t(i) * subType->GetSize());
}

// A factory whose size check failed, or whose elements raised a script exception, gives nothing back. Nor does one
// that would give its type more users than the script library can count (it asserts, ending the process, at a
// million references to one type).
bool asCArrayObject::finishCreation()
{
    const bool tooMany = typeUserCount(objType) > scriptTypeUserLimit;
    if (tooMany)
        setScriptException("Too many arrays of one type");
    if (tooMany || !buffer || contextFailed()) {
        release();
        return false;
    }
    if (objType->GetFlags() & asOBJ_GC)
        objType->GetEngine()->NotifyGarbageCollectorOfNewObject(this, objType);
    return true;
}

void asCArrayObject::addRef()
{
    gcMarked.store(false, std::memory_order_relaxed);
    refs.fetch_add(1, std::memory_order_relaxed);
}

void asCArrayObject::release()
{
    gcMarked.store(false, std::memory_order_relaxed);
    if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

asCArrayObject& asCArrayObject::assign(const asCArrayObject& other)
{
    if (&other == this)
        return *this;
    const unsigned count = other.length();
    Buffer* next = roomForElements(count) ? allocate(count) : nullptr;
    if (!next)
        return *this;
    // copy before releasing our own elements: the other array may be reachable only through one of them
    for (unsigned i = 0; i < count; ++i)
        copyElement(next->data() + size_t(i) * elementSize, other.elementSource(i));
    Buffer* previous = std::exchange(buffer, next);
    destroyElements(previous, 0, previous->count);
    asFreeMem(previous);
    return *this;
}

void* asCArrayObject::at(unsigned index)
{
    if (index >= buffer->count) {
        setScriptException("Out of range");
        return nullptr;
    }
    return objectElements && !holdsHandles ? elementObject(index) : element(index);
}

unsigned asCArrayObject::length() const
{
    return buffer->count;
}

void asCArrayObject::resize(unsigned count)
{
    const unsigned old = buffer->count;
    if (count == old || !checkSize(count) || (count > old && !roomForElements(count - old)))
        return;
    // Numbers and handles grow within the room the buffer has (new slots are zeroed; no script code runs), and the
    // room grows by half again when it runs out, so that an array grown one element at a time copies each element
    // a few times only. Objects and a shrinking array take a buffer of the exact size, as their elements' script
    // code (constructors, destructors) must see a whole array.
    const bool plain = !objectElements || holdsHandles;
    if (plain && count > old && count <= buffer->room) {
        fillDefault(buffer, old, count);
        buffer->count = count;
        return;
    }
    unsigned room = count;
    if (plain && count > old)
        room = unsigned(std::min<uint64_t>(std::max<uint64_t>(count, uint64_t(old) + old / 2),
                                           maxArrayBytes / elementSize));
    Buffer* next = allocate(count, room);
    if (!next)
        return;
    std::memcpy(next->data(), buffer->data(), size_t(std::min(old, count)) * elementSize);
    if (count > old)
        fillDefault(next, old, count);
    // the array is whole again before any element is released, since a released element may run script code
    Buffer* previous = std::exchange(buffer, next);
    destroyElements(previous, count, old);
    asFreeMem(previous);
}

void asCArrayObject::erase(unsigned index)
{
    const unsigned old = buffer->count;
    if (index >= old)
        return;
    if (index == old - 1) {
        resize(index);
        return;
    }
    Buffer* next = allocate(old - 1);
    if (!next)
        return;
    std::memcpy(next->data(), buffer->data(), size_t(index) * elementSize);
    std::memcpy(next->data() + size_t(index) * elementSize, element(index + 1),
                size_t(old - index - 1) * elementSize);
    Buffer* previous = std::exchange(buffer, next);
    destroyElements(previous, index, index + 1);
    asFreeMem(previous);
}

int asCArrayObject::refCount() const
{
    return refs.load(std::memory_order_relaxed);
}

void asCArrayObject::setGcFlag()
{
    gcMarked.store(true, std::memory_order_relaxed);
}

bool asCArrayObject::gcFlag() const
{
    return gcMarked.load(std::memory_order_relaxed);
}

void asCArrayObject::enumReferences(asIScriptEngine* engine)
{
    if (!objectElements)
        return;
    for (unsigned i = 0; i < buffer->count; ++i) {
        if (void* object = elementObject(i))
            engine->GCEnumCallback(object);
    }
}

void asCArrayObject::releaseAllReferences(asIScriptEngine* engine)
{
    asITypeInfo* subType = objType->GetSubType();
    if (!objectElements || !(subType->GetFlags() & asOBJ_GC))
        return;
    for (unsigned i = 0; i < buffer->count; ++i) {
        void*& slot = *reinterpret_cast<void**>(element(i));
        if (void* object = std::exchange(slot, nullptr))
            engine->ReleaseScriptObject(object, subType);
    }
}

unsigned char* asCArrayObject::element(unsigned index) const
{
    return buffer->data() + size_t(index) * elementSize;
}

void* asCArrayObject::elementObject(unsigned index) const
{
    return *reinterpret_cast<void**>(element(index));
}

// What copyElement reads for the element at the index: the address of a number or handle, the object itself.
void* asCArrayObject::elementSource(unsigned index) const
{
    return objectElements && !holdsHandles ? elementObject(index) : element(index);
}

bool asCArrayObject::checkSize(unsigned count) const
{
    if (count > maxArrayBytes / elementSize) {
        setScriptException("Too large array size");
        return false;
    }
    return true;
}

// Objects of script classes and of templates hold a reference to their type, and the script library asserts (ending
// the process) when a type has a million users: making this many more must leave the element type within the limit.
bool asCArrayObject::roomForElements(unsigned count) const
{
    if (!objectElements || holdsHandles)
        return true;
    asITypeInfo* subType = objType->GetSubType();
    if (!(subType->GetFlags() & (asOBJ_SCRIPT_OBJECT | asOBJ_TEMPLATE)))
        return true;
    if (int64_t(typeUserCount(subType)) + count <= scriptTypeUserLimit)
        return true;
    setScriptException("Too many objects of one type");
    return false;
}

// Room past what the array holds now is charged to the run's byte budget first (a run that grows arrays without end
// is stopped by "Out of memory"); a replacement buffer no larger than the old one costs the run nothing.
bool asCArrayObject::chargeGrowth(unsigned room) const
{
    const unsigned had = buffer ? buffer->room : 0;
    return room <= had || chargeScriptBytes(size_t(room - had) * elementSize);
}

asCArrayObject::Buffer* asCArrayObject::allocate(unsigned count, unsigned room) const
{
    room = std::max(count, room);
    if (!chargeGrowth(room) && (room == count || !chargeGrowth(room = count))) {
        setScriptException("Out of memory");
        return nullptr;
    }
    auto* next = static_cast<Buffer*>(asAllocMem(sizeof(Buffer) + size_t(room) * elementSize));
    if (!next && room > count) {
        room = count; // the room to spare is a saving, never the reason an array cannot grow
        next = static_cast<Buffer*>(asAllocMem(sizeof(Buffer) + size_t(room) * elementSize));
    }
    if (!next) {
        setScriptException("Out of memory");
        return nullptr;
    }
    next->count = count;
    next->room = room;
    return next;
}

// New slots: default-created objects, null handles, and zeroed numbers (their value is not promised to scripts).
void asCArrayObject::fillDefault(Buffer* target, unsigned from, unsigned to) const
{
    unsigned char* first = target->data() + size_t(from) * elementSize;
    std::memset(first, 0, size_t(to - from) * elementSize);
    if (!objectElements || holdsHandles)
        return;
    asITypeInfo* subType = objType->GetSubType();
    asIScriptEngine* engine = objType->GetEngine();
    for (unsigned i = from; i < to; ++i)
        *reinterpret_cast<void**>(target->data() + size_t(i) * elementSize) = engine->CreateScriptObject(subType);
}

// Sets an empty slot from a source as a script passes an element: numbers copied, objects copied by the engine,
// handles copied with one added reference.
void asCArrayObject::copyElement(unsigned char* slot, void* source) const
{
    if (!objectElements) {
        std::memcpy(slot, source, elementSize);
        return;
    }
    asITypeInfo* subType = objType->GetSubType();
    void* object = source;
    if (holdsHandles)
        std::memcpy(&object, source, sizeof object); // the engine's stack keeps handles only 4-byte aligned
    if (object && holdsHandles)
        objType->GetEngine()->AddRefScriptObject(object, subType);
    else if (object)
        object = objType->GetEngine()->CreateScriptObjectCopy(object, subType);
    *reinterpret_cast<void**>(slot) = object;
}

void asCArrayObject::destroyElements(Buffer* target, unsigned from, unsigned to) const
{
    if (!objectElements)
        return;
    asITypeInfo* subType = objType->GetSubType();
    asIScriptEngine* engine = objType->GetEngine();
    for (unsigned i = from; i < to; ++i) {
        if (void* object = *reinterpret_cast<void**>(target->data() + size_t(i) * elementSize))
            engine->ReleaseScriptObject(object, subType);
    }
}
