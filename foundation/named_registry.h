// Lazily sorted name -> value registries, searched by bisection: the lookup pattern of most game tables.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

// Names compare unit by unit from the start; a prefix sorts first. std::basic_string's compare does exactly that
// for wide texts (code points) and for narrow texts the configuration file needs as signed bytes.
template <class Key>
inline int compareNames(const Key& a, const Key& b)
{
    using Unit = typename Key::value_type;
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return static_cast<Unit>(a[i]) < static_cast<Unit>(b[i]) ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// One element: a name and a value held by value (a float, an enumeration, or a pointer it does not own).
template <class Value, class Key = std::wstring>
struct NamedVar {
    Key name;
    Value value{};
};

// One element whose pointer belongs to the registry's owner; the element never frees it.
template <class T, class Key = std::wstring>
using PtrNamedVar = NamedVar<T*, Key>;

// A growable array of elements kept in name order. Appending clears the sorted flag; the first lookup sorts.
// No lock: a registry shared by threads is sorted before they share it, or guarded by its owner's lock.
template <class Value, class Key = std::wstring>
class NamedRegistry {
public:
    using Element = NamedVar<Value, Key>;

    // Index of the name, or -1. Sorts first when needed, so a find on an unsorted registry writes.
    int find(const Key& name)
    {
        int last = -1;
        return search(name, last);
    }

    // The element of that name, created with `initial` at its sorted place when absent.
    Element& getOrAdd(const Key& name, const Value& initial = Value{})
    {
        if (elements.empty()) {
            elements.push_back({name, initial});
            sorted = true;
            return elements.back();
        }
        int last = -1;
        const int at = search(name, last);
        if (at >= 0)
            return elements[at];
        // Insert beside the last middle element compared: after it when the name is greater.
        size_t pos = size_t(last);
        if (compareNames(name, elements[pos].name) > 0)
            ++pos;
        auto it = elements.insert(elements.begin() + pos, Element{name, initial});
        sorted = true;
        return *it;
    }

    // Adds {name, value} when absent and sorts at once; an existing element is left as it is.
    void addSorted(const Key& name, const Value& value)
    {
        if (find(name) >= 0)
            return;
        elements.push_back({name, value});
        sortNow();
    }

    // Gives every name of `batch` its value: a name already present keeps its place and takes the new value, a new
    // name is added; of a name repeated in the batch the last value wins, as a getOrAdd for each in turn would leave
    // it. For filling in bulk (a file's keys, a save's table): one sort of the batch and one merge, where a getOrAdd
    // per new name would shift the whole array each time. The registry is sorted afterwards.
    void assignAll(std::vector<Element> batch);

    // Appends without keeping the order (bulk filling): the next lookup sorts.
    void append(const Key& name, const Value& value)
    {
        elements.push_back({name, value});
        sorted = elements.size() < 2;
    }

    void erase(int index) { elements.erase(elements.begin() + index); }
    void clear()
    {
        elements.clear();
        sorted = false;
    }

    size_t size() const { return elements.size(); }
    bool empty() const { return elements.empty(); }
    bool isSorted() const { return sorted; }
    Element& operator[](size_t i) { return elements[i]; }
    const Element& operator[](size_t i) const { return elements[i]; }
    typename std::vector<Element>::iterator begin() { return elements.begin(); }
    typename std::vector<Element>::iterator end() { return elements.end(); }
    typename std::vector<Element>::const_iterator begin() const { return elements.begin(); }
    typename std::vector<Element>::const_iterator end() const { return elements.end(); }

    // How many times the registry sorted itself (lets tests see that a second lookup does not sort again).
    unsigned sortCount() const { return sorts; }

private:
    void sortNow()
    {
        std::sort(elements.begin(), elements.end(),
                  [](const Element& a, const Element& b) { return compareNames(a.name, b.name) < 0; });
        sorted = true;
        ++sorts;
    }

    // Bisection; `last` receives the last middle index compared (for get-or-add's insertion point).
    int search(const Key& name, int& last)
    {
        if (elements.empty())
            return -1;
        // A sorted registry is only read here, so threads may look up in it together under a read lock.
        if (!sorted) {
            if (elements.size() >= 2)
                sortNow();
            sorted = true;
        }
        int lo = 0, hi = int(elements.size()) - 1;
        while (lo <= hi) {
            const int mid = lo + (hi - lo) / 2;
            last = mid;
            const int c = compareNames(name, elements[mid].name);
            if (c == 0)
                return mid;
            if (c < 0)
                hi = mid - 1;
            else
                lo = mid + 1;
        }
        return -1;
    }

    std::vector<Element> elements;
    bool sorted = false;
    unsigned sorts = 0;
};

template <class Value, class Key>
void NamedRegistry<Value, Key>::assignAll(std::vector<Element> batch)
{
    auto less = [](const Element& a, const Element& b) { return compareNames(a.name, b.name) < 0; };
    std::stable_sort(batch.begin(), batch.end(), less);
    size_t kept = 0; // the last of each run of equal names stays
    for (size_t i = 0; i < batch.size(); ++i) {
        if (i + 1 < batch.size() && compareNames(batch[i].name, batch[i + 1].name) == 0)
            continue;
        if (kept != i)
            batch[kept] = std::move(batch[i]);
        ++kept;
    }
    batch.resize(kept);
    if (!sorted && elements.size() >= 2)
        sortNow();
    std::vector<Element> merged;
    merged.reserve(elements.size() + batch.size());
    size_t a = 0, b = 0;
    while (a < elements.size() || b < batch.size()) {
        const int order = a == elements.size()  ? 1
                          : b == batch.size()  ? -1
                                               : compareNames(elements[a].name, batch[b].name);
        if (order == 0)
            elements[a].value = std::move(batch[b++].value);
        merged.push_back(order <= 0 ? std::move(elements[a++]) : std::move(batch[b++]));
    }
    elements = std::move(merged);
    sorted = true;
}

template <class T, class Key = std::wstring>
using PtrNamedRegistry = NamedRegistry<T*, Key>;

// The float instance of get-or-add (game settings, formula constants, named values).
inline NamedVar<float>& getOrAddNamedFloat(NamedRegistry<float>& registry, const std::wstring& name)
{
    return registry.getOrAdd(name, 0.f);
}

// The element's pointer, or null when the name is absent.
template <class T, class Key>
T* findNamedPtr(const Key& name, NamedRegistry<T*, Key>& registry)
{
    const int at = registry.find(name);
    return at < 0 ? nullptr : registry[size_t(at)].value;
}

// The element's pointer slot, the element created with a null pointer when absent.
template <class T, class Key>
T*& namedPtrSlot(const Key& name, NamedRegistry<T*, Key>& registry)
{
    return registry.getOrAdd(name, nullptr).value;
}

// Adds {name, pointer} when the name is absent; an existing element keeps its pointer.
template <class T, class Key>
void addNamedPtr(const Key& name, NamedRegistry<T*, Key>& registry, T* pointer)
{
    registry.addSorted(name, pointer);
}
