// The common-string table: a sorted array of interned texts behind one lock, and the program's instance of it.
#include "foundation/common_strings.h"

#include <algorithm>
#include <string_view>

namespace {

// Walks a wide text as the UTF-16 code units it is saved as, without making the converted copy.
class Utf16Units {
public:
    explicit Utf16Units(std::wstring_view t) : text(t) {}

    bool next(char16_t& unit)
    {
        if (pendingLow != 0) {
            unit = pendingLow, pendingLow = 0;
            return true;
        }
        if (at == text.size())
            return false;
        uint32_t cp = uint32_t(text[at++]);
        if (cp > 0x10FFFF)
            cp = 0xFFFD; // as the UTF-16 conversion writes it
        if (cp < 0x10000) {
            unit = char16_t(cp);
        } else {
            cp -= 0x10000;
            unit = char16_t(0xD800 | (cp >> 10));
            pendingLow = char16_t(0xDC00 | (cp & 0x3FF));
        }
        return true;
    }

private:
    std::wstring_view text;
    size_t at = 0;
    char16_t pendingLow = 0; // never 0 while pending: low surrogates start at DC00
};

// UTF-16 code-unit order, the shorter text first on a common prefix. Texts whose units agree but whose wide
// characters differ (two surrogate characters against one character above U+FFFF) are told apart by their
// characters, so that two different texts never share an entry.
int textOrder(std::wstring_view a, std::wstring_view b)
{
    const size_t common = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < common && a[i] == b[i])
        ++i;
    Utf16Units ua(a.substr(i)), ub(b.substr(i));
    for (;;) {
        char16_t x, y;
        const bool hasX = ua.next(x), hasY = ub.next(y);
        if (!hasX || !hasY)
            return hasX != hasY ? (hasX ? 1 : -1) : a.substr(i).compare(b.substr(i));
        if (x != y)
            return x < y ? -1 : 1;
    }
}

// A function-local table, so that loaders running from static initialisers find it built.
CommonStringList& programStrings()
{
    static CommonStringList table;
    return table;
}

}

bool CommonStringList::locate(const std::wstring& text, size_t& index) const
{
    size_t lo = 0, hi = entries.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        const int order = textOrder(text, *entries[mid]);
        if (order == 0) {
            index = mid;
            return true;
        }
        if (order < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    index = lo;
    return false;
}

const std::wstring* CommonStringList::intern(const std::wstring& text)
{
    if (entryCount.load(std::memory_order_acquire) != 0) {
        RWLockGuard reading(lock, false);
        size_t at;
        if (locate(text, at))
            return entries[at].get();
    }
    RWLockGuard writing(lock, true);
    // Between the two holds another thread may have added this very text, or others that move its place: the
    // position found while reading is stale, so look again.
    size_t at;
    if (!locate(text, at)) {
        entries.insert(entries.begin() + std::ptrdiff_t(at), std::make_unique<const std::wstring>(text));
        entryCount.store(entries.size(), std::memory_order_release);
    }
    return entries[at].get();
}

int32_t CommonStringList::find(const std::wstring& text) const
{
    if (entryCount.load(std::memory_order_acquire) == 0)
        return -1;
    RWLockGuard reading(lock, false);
    size_t at;
    return locate(text, at) ? int32_t(at) : -1;
}

std::vector<const std::wstring*> CommonStringList::list() const
{
    RWLockGuard reading(lock, false);
    std::vector<const std::wstring*> out;
    out.reserve(entries.size());
    for (const auto& entry : entries)
        out.push_back(entry.get());
    return out;
}

void CommonStringList::clear()
{
    RWLockGuard writing(lock, true);
    entries.clear();
    entries.shrink_to_fit();
    entryCount.store(0, std::memory_order_release);
}

const std::wstring* internCommonString(const std::wstring& text)
{
    return programStrings().intern(text);
}

int32_t findCommonString(const std::wstring& text)
{
    return programStrings().find(text);
}

std::vector<const std::wstring*> listCommonStrings()
{
    return programStrings().list();
}

void clearCommonStrings()
{
    programStrings().clear();
}
