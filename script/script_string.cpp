// The script string's text operations and its reference count.
#include "script/script_string.h"

#include "foundation/text_convert.h"
#include "script/script_exception.h"
#include "script/script_limits.h"

#include <algorithm>
#include <new>

// Implements the text operations that scripts call on their strings, over one UTF-16 buffer per
// object. The operations that assign, append, join, resize or cut out text run inside guardNative,
// and where they charge the byte budget they do so before touching the text, so a refused charge
// leaves the string as it was. Searches count positions in code units and give -1 for no match.
void ScriptString::chargeUnits(size_t units)
{
    if (!chargeScriptBytes(units * sizeof(char16_t)))
        throw std::bad_alloc();
}

ScriptString::ScriptString(std::wstring_view wide) : text(toUtf16(wide)) {}

ScriptString::ScriptString(std::u16string units) : text(std::move(units)) {}

ScriptString* ScriptString::fromUtf8(std::string_view utf8)
{
    return new ScriptString(std::wstring_view(toWide(utf8)));
}

void ScriptString::addRef() const
{
    // Relaxed is enough: the caller already holds a reference, so the object cannot go away
    // meanwhile, and a rising count publishes no data.
    refs.fetch_add(1, std::memory_order_relaxed);
}

void ScriptString::release() const
{
    // acq_rel: the thread that deletes must see every change made by the threads that let go before it
    if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

int ScriptString::refCount() const
{
    return refs.load(std::memory_order_relaxed);
}

std::wstring ScriptString::wide() const
{
    return fromUtf16(text);
}

std::string ScriptString::narrow() const
{
    return toNarrow(wide());
}

ScriptString& ScriptString::assign(const ScriptString& other)
{
    return guardNative<ScriptString&>(*this, [&]() -> ScriptString& {
        chargeUnits(other.text.size());
        text = other.text;
        return *this;
    });
}

ScriptString& ScriptString::append(const ScriptString& other)
{
    return guardNative<ScriptString&>(*this, [&]() -> ScriptString& {
        chargeUnits(other.text.size());
        text += other.text;
        return *this;
    });
}

bool ScriptString::equals(const ScriptString& other) const
{
    return text == other.text;
}

int ScriptString::compare(const ScriptString& other) const
{
    // char16_t compares unsigned, and a proper prefix orders first
    const int c = text.compare(other.text);
    // basic_string::compare promises only the sign of its result, so it is cut down to -1, 0 or 1.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

ScriptString* ScriptString::concat(const ScriptString& other) const
{
    return guardNative<ScriptString*>(nullptr, [&] {
        chargeUnits(text.size() + other.text.size());
        std::u16string joined;
        joined.reserve(text.size() + other.text.size());
        joined += text;
        joined += other.text;
        return new ScriptString(std::move(joined));
    });
}

bool ScriptString::beginsWith(const ScriptString& prefix) const
{
    return prefix.text.size() <= text.size() && text.compare(0, prefix.text.size(), prefix.text) == 0;
}

void ScriptString::erase(unsigned index)
{
    if (index < text.size())
        text.erase(index, 1);
}

void ScriptString::erase(unsigned index, unsigned count)
{
    if (count == 0 || index > text.size())
        return;
    // Written as a subtraction because index + count could wrap at 32 bits. With 5 units, index 3
    // and count 4294967295, 2 units remain, so the text is cut to 3.
    if (count <= text.size() - index)
        text.erase(index, count);
    else
        text.resize(index);
}

char16_t* ScriptString::at(unsigned index)
{
    if (index >= text.size()) {
        setScriptException("Out of range");
        return nullptr;
    }
    // Points into the live buffer, so a script can write through it; it holds only until the text
    // next changes its buffer.
    return &text[index];
}

void ScriptString::resize(unsigned size)
{
    // the length becomes `size`; units past the old end are zero, so a script can fill them by index
    guardNative([&] {
        // Growing from 3 to 10 units charges 7 units, 14 bytes; shrinking charges nothing.
        if (size > text.size())
            chargeUnits(size - text.size());
        text.resize(size, u'\0');
    });
}

int ScriptString::find(const ScriptString& other, unsigned start) const
{
    const size_t need = other.text.size();
    // The first test keeps the subtraction from wrapping. With 5 units and a search text of 2, the
    // last possible start is 3. An empty search text is found at `start` itself, the end included.
    if (need > text.size() || start > text.size() - need)
        return -1;
    const size_t at = text.find(other.text, start);
    return at == std::u16string::npos ? -1 : int(at);
}

ScriptString* ScriptString::substr(std::uint16_t start, std::uint16_t count) const
{
    return guardNative<ScriptString*>(nullptr, [&] {
        if (count == 0 || start >= text.size())
            return new ScriptString();
        return new ScriptString(text.substr(start, count));
    });
}

int ScriptString::findUnit(std::uint16_t unit, unsigned start) const
{
    if (start > text.size())
        return -1;
    const size_t at = text.find(char16_t(unit), start);
    return at == std::u16string::npos ? -1 : int(at);
}

int ScriptString::findLastUnit(std::uint16_t unit, int start) const
{
    if (text.empty())
        return -1;
    size_t from = text.size() - 1;
    // With 5 units, start 2 searches from index 2 down to 0, start 5 is pulled back to 4, and -1
    // or 9 keeps the default 4. The sign is tested before the cast, which would turn -1 into a
    // huge number.
    if (start >= 0 && size_t(start) <= text.size())
        from = std::min(size_t(start), from);
    const size_t at = text.rfind(char16_t(unit), from);
    return at == std::u16string::npos ? -1 : int(at);
}
