// In-place heap sort of a script array: numbers by value, objects and handles through their opCmp method.
#include "script/internal/script_array.h"

#include <angelscript.h>

#include <cstring>
#include <string_view>
#include <utility>

#include "script/script_contexts.h"
#include "script/script_runs.h"

using namespace AngelScript;

namespace {

constexpr int handleBits = asTYPEID_OBJHANDLE | asTYPEID_HANDLETOCONST;

// 1 when x is greater than y, else -1: equal values count as smaller.
template <class T>
int compareAs(const unsigned char* x, const unsigned char* y)
{
    T a, b;
    std::memcpy(&a, x, sizeof a);
    std::memcpy(&b, y, sizeof b);
    return a > b ? 1 : -1;
}

using NumberCompare = int (*)(const unsigned char*, const unsigned char*);

NumberCompare numberCompare(int typeId)
{
    switch (typeId) {
    case asTYPEID_INT8: return compareAs<asINT8>;
    case asTYPEID_INT16: return compareAs<asINT16>;
    case asTYPEID_INT32: return compareAs<int>;
    case asTYPEID_INT64: return compareAs<asINT64>;
    case asTYPEID_UINT8: return compareAs<asBYTE>;
    case asTYPEID_UINT16: return compareAs<asWORD>;
    case asTYPEID_UINT32: return compareAs<asDWORD>;
    case asTYPEID_UINT64: return compareAs<asQWORD>;
    case asTYPEID_FLOAT: return compareAs<float>;
    case asTYPEID_DOUBLE: return compareAs<double>;
    default: return nullptr; // bool and enums have no order here
    }
}

// How well a method serves as the element comparison: 0 not at all, 2 for "int opCmp(T@) const" on handle
// elements or "int opCmp(T) const" on objects, 1 for any other const opCmp taking the element type (such as
// "int opCmp(const T &in) const", the usual form).
int compareMethodRank(asIScriptFunction* f, int objectTypeId, bool handles)
{
    if (std::string_view(f->GetName()) != "opCmp" || !f->IsReadOnly() || f->GetParamCount() != 1 ||
        f->GetReturnTypeId() != asTYPEID_INT32)
        return 0;
    int paramTypeId = 0;
    asDWORD flags = 0;
    f->GetParam(0, &paramTypeId, &flags);
    if ((paramTypeId & ~handleBits) != objectTypeId)
        return 0;
    const bool byHandle = (paramTypeId & asTYPEID_OBJHANDLE) != 0;
    return flags == asTM_NONE && byHandle == handles ? 2 : 1;
}

asIScriptFunction* findCompareMethod(asITypeInfo* type, bool handles)
{
    asIScriptFunction* best = nullptr;
    int bestRank = 0;
    for (asUINT i = 0; i < type->GetMethodCount(); ++i) {
        asIScriptFunction* f = type->GetMethodByIndex(i);
        const int rank = compareMethodRank(f, type->GetTypeId(), handles);
        if (rank > bestRank)
            best = f, bestRank = rank;
    }
    return best;
}

}

// One sort: the comparison chosen for the element type and, for objects, the context that runs opCmp.
class ArraySorter {
public:
    ArraySorter(asCArrayObject& target, bool ascending) : array(target), sign(ascending ? 1 : -1)
    {
        if (!array.objectElements) {
            numbers = numberCompare(array.subTypeId);
            return;
        }
        asITypeInfo* subType = array.objType->GetSubType();
        opCmp = findCompareMethod(subType, array.holdsHandles);
        if (!opCmp)
            return;
        asDWORD flags = 0;
        opCmp->GetParam(0, nullptr, &flags);
        argByReference = flags != asTM_NONE;
        ctx = createScriptContext(subType->GetEngine());
    }
    ~ArraySorter()
    {
        if (ctx)
            ctx->Release();
    }
    ArraySorter(const ArraySorter&) = delete;
    ArraySorter& operator=(const ArraySorter&) = delete;

    // Without a usable comparison (bool, enums, objects without opCmp) the array keeps its order.
    void run()
    {
        const unsigned n = array.length();
        if (n < 2 || !(numbers || (opCmp && ctx)))
            return;
        sorted = array.buffer;
        sortedLength = n;
        for (unsigned a = n / 2; a-- > 0;)
            siftDown(a, n - 1);
        for (unsigned last = n - 1; last >= 1 && !changed(); --last) {
            swap(0, last);
            siftDown(0, last - 1);
        }
    }

private:
    // A script opCmp resized the array (a buffer of its own, or a length within the old buffer's room).
    bool changed() const { return sorted != array.buffer || array.length() != sortedLength; }

    void siftDown(unsigned a, unsigned e)
    {
        for (;;) {
            const size_t c = 2 * size_t(a) + 1;
            if (c > e)
                return;
            unsigned m = compare(a, unsigned(c)) < 0 ? unsigned(c) : a;
            if (c < e && compare(m, unsigned(c + 1)) < 0)
                m = unsigned(c + 1);
            // an opCmp that changed the array's length ends the sort rather than read a freed buffer
            if (m == a || changed())
                return;
            swap(a, m);
            a = m;
        }
    }

    int compare(unsigned x, unsigned y)
    {
        if (changed())
            return 0;
        if (numbers)
            return sign * numbers(array.element(x), array.element(y));
        return sign * compareObjects(array.elementObject(x), array.elementObject(y));
    }

    // Empty handles order before every object, so opCmp is never called on or with null.
    int compareObjects(void* x, void* y)
    {
        if (!x || !y)
            return (x ? 1 : 0) - (y ? 1 : 0);
        if (ctx->Prepare(opCmp) < 0)
            return 0;
        ctx->SetObject(x);
        if (argByReference)
            ctx->SetArgAddress(0, y);
        else
            ctx->SetArgObject(0, y); // a handle argument gains its own reference; an object one is copied
        if (runScript(ctx) != asEXECUTION_FINISHED)
            return 0;
        const int d = int(ctx->GetReturnDWord());
        return d < 0 ? -1 : (d > 0 ? 1 : 0);
    }

    void swap(unsigned a, unsigned b)
    {
        unsigned char scratch[8]; // no element is wider than a double or a pointer
        unsigned char* pa = array.element(a);
        unsigned char* pb = array.element(b);
        std::memcpy(scratch, pa, array.elementSize);
        std::memcpy(pa, pb, array.elementSize);
        std::memcpy(pb, scratch, array.elementSize);
    }

    asCArrayObject& array;
    const int sign;
    const asCArrayObject::Buffer* sorted = nullptr; // the buffer being sorted
    unsigned sortedLength = 0;
    NumberCompare numbers = nullptr;
    asIScriptFunction* opCmp = nullptr;
    bool argByReference = false;
    asIScriptContext* ctx = nullptr;
};

void asCArrayObject::sort(bool ascending)
{
    ArraySorter(*this, ascending).run();
}
