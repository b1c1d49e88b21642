// XML files in UTF-8 or UTF-16 read through the engine's parser: decoded here, parsed as UTF-32, and handed out
// behind the engine's wide, reference-counted reader interface, so that no device or file system is needed.
#include "foundation/xml_files.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <memory>
#include <vector>

#include "foundation/log.h"
#include "foundation/safe_files.h"
#include "foundation/text_convert.h"
#include "foundation/text_file.h"

using irr::io::char32;

namespace {

bool startsWith(const std::string& bytes, std::initializer_list<unsigned char> mark)
{
    if (bytes.size() < mark.size())
        return false;
    size_t i = 0;
    for (const unsigned char c : mark)
        if (static_cast<unsigned char>(bytes[i++]) != c)
            return false;
    return true;
}

std::wstring decodeUtf16(const std::string& bytes, size_t start, bool bigEndian)
{
    std::u16string units;
    for (size_t i = start; i + 1 < bytes.size(); i += 2) {
        const unsigned char a = bytes[i], b = bytes[i + 1];
        units.push_back(char16_t(bigEndian ? (a << 8) | b : (b << 8) | a));
    }
    return fromUtf16(units);
}

std::wstring decodeUtf32(const std::string& bytes, bool bigEndian)
{
    std::wstring text;
    for (size_t i = 4; i + 3 < bytes.size(); i += 4) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + i);
        text.push_back(wchar_t(bigEndian ? (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]
                                         : (p[3] << 24) | (p[2] << 16) | (p[1] << 8) | p[0]));
    }
    return text;
}

// The engine's parser scans some constructs for a closing '>' or a blank without looking for the text's end, and
// takes a comment of fewer than four characters ("<!x>") for one of a huge negative length. A "<!" without room
// for a comment before its '>' becomes plain text; the text ends with a zero, which ends the document, and behind
// it the blanks and '>'s that stop every such scan (as many as the text has '<', which bounds the comment scan's
// nesting count), so a damaged document can make the parser read only what is there.
void fenceParserText(std::vector<std::uint32_t>& units)
{
    size_t opens = 0;
    for (size_t i = 1; i < units.size(); ++i) {
        if (units[i] != '<')
            continue;
        ++opens;
        if (i + 1 >= units.size() || units[i + 1] != '!')
            continue;
        size_t close = i + 2;
        while (close < units.size() && units[close] != '>')
            ++close;
        if (close == units.size() || close - (i + 2) < 4)
            units[i] = ' ';
    }
    units.push_back(0);
    for (size_t i = 0; i <= opens; ++i) {
        units.push_back(' ');
        units.push_back('>');
    }
}

// The parser's input: the text as UTF-32 with its byte-order mark, which the parser takes without converting.
class TextSource : public irr::io::IFileReadCallBack {
public:
    explicit TextSource(const std::wstring& text) : units(1, 0xFEFFu)
    {
        for (const wchar_t c : text)
            units.push_back(std::uint32_t(c));
        fenceParserText(units);
    }
    int read(void* buffer, int sizeToRead) override
    {
        const size_t bytes = units.size() * sizeof(std::uint32_t);
        const size_t count = std::min(bytes - position, size_t(sizeToRead > 0 ? sizeToRead : 0));
        std::memcpy(buffer, reinterpret_cast<const char*>(units.data()) + position, count);
        position += count;
        return int(count);
    }
    long getSize() const override { return long(units.size() * sizeof(std::uint32_t)); }

private:
    std::vector<std::uint32_t> units; // in the machine's byte order, as the mark tells the parser
    size_t position = 0;
};

// The line of each element's start tag, in document order: the engine's parser keeps no position, but it hands out
// elements in this order, so the reader can count them. Comments, CDATA, declarations and end tags hold none.
std::vector<int> elementStartLines(const std::wstring& text)
{
    std::vector<int> lines;
    int line = 1;
    auto skipTo = [&](size_t& i, std::wstring_view end) {
        const size_t at = text.find(end, i);
        const size_t stop = at == std::wstring::npos ? text.size() : at + end.size();
        for (; i < stop; ++i)
            line += text[i] == L'\n';
    };
    for (size_t i = 0; i < text.size();) {
        if (text[i] != L'<') {
            line += text[i++] == L'\n';
            continue;
        }
        const std::wstring_view rest = std::wstring_view(text).substr(i);
        if (rest.substr(0, 4) == L"<!--")
            skipTo(i, L"-->");
        else if (rest.substr(0, 9) == L"<![CDATA[")
            skipTo(i, L"]]>");
        else if (rest.size() > 1 && (rest[1] == L'/' || rest[1] == L'?' || rest[1] == L'!'))
            skipTo(i, L">");
        else {
            lines.push_back(line);
            skipTo(i, L">");
        }
    }
    return lines;
}

// The engine's UTF-32 parser behind the wide reader interface. Texts are copied into wide strings that stay valid
// until the next read(), as the engine's own reader keeps its texts.
class CWideXmlReader : public irr::io::IXMLReader {
public:
    CWideXmlReader(irr::io::IrrXMLReaderUTF32* parser, std::vector<int> elementLines)
        : inner(parser), lines(std::move(elementLines))
    {
    }

    bool read() override
    {
        texts.clear();
        const bool more = inner->read();
        if (more && inner->getNodeType() == irr::io::EXN_ELEMENT)
            ++element;
        return more;
    }
    // The line of the latest element start, 0 before the first.
    int line() const { return element >= 0 && size_t(element) < lines.size() ? lines[size_t(element)] : 0; }
    irr::io::EXML_NODE getNodeType() const override { return inner->getNodeType(); }
    unsigned int getAttributeCount() const override { return inner->getAttributeCount(); }
    const wchar_t* getAttributeName(int idx) const override { return wide(inner->getAttributeName(idx)); }
    const wchar_t* getAttributeValue(int idx) const override { return wide(inner->getAttributeValue(idx)); }
    const wchar_t* getAttributeValue(const wchar_t* name) const override
    {
        return wide(inner->getAttributeValue(narrowed(name).data()));
    }
    const wchar_t* getAttributeValueSafe(const wchar_t* name) const override
    {
        return wide(inner->getAttributeValueSafe(narrowed(name).data()));
    }
    int getAttributeValueAsInt(const wchar_t* name) const override
    {
        return inner->getAttributeValueAsInt(narrowed(name).data());
    }
    int getAttributeValueAsInt(int idx) const override { return inner->getAttributeValueAsInt(idx); }
    float getAttributeValueAsFloat(const wchar_t* name) const override
    {
        return inner->getAttributeValueAsFloat(narrowed(name).data());
    }
    float getAttributeValueAsFloat(int idx) const override { return inner->getAttributeValueAsFloat(idx); }
    const wchar_t* getNodeName() const override { return wide(inner->getNodeName()); }
    const wchar_t* getNodeData() const override { return wide(inner->getNodeData()); }
    bool isEmptyElement() const override { return inner->isEmptyElement(); }
    irr::io::ETEXT_FORMAT getSourceFormat() const override { return inner->getSourceFormat(); }
    irr::io::ETEXT_FORMAT getParserFormat() const override { return inner->getParserFormat(); }

private:
    // A wide text as the parser's zero-terminated characters.
    static std::vector<char32> narrowed(const wchar_t* text)
    {
        std::vector<char32> units;
        for (; text && *text; ++text)
            units.push_back(char32(unsigned(*text)));
        units.push_back(char32(0u));
        return units;
    }

    // One copy per text the parser handed out, so several texts can be held at once until the next read().
    const wchar_t* wide(const char32* text) const
    {
        if (!text)
            return nullptr;
        auto [entry, added] = texts.try_emplace(text);
        if (added)
            for (const char32* c = text; c->c; ++c)
                entry->second.push_back(wchar_t(c->c));
        return entry->second.c_str();
    }

    std::unique_ptr<irr::io::IrrXMLReaderUTF32> inner;
    mutable std::map<const char32*, std::wstring> texts;
    std::vector<int> lines;
    int element = -1;
};

}

std::wstring decodeXmlBytes(const std::string& bytes)
{
    if (startsWith(bytes, {0xEF, 0xBB, 0xBF}))
        return toWide(std::string_view(bytes).substr(3));
    if (startsWith(bytes, {0xFF, 0xFE, 0x00, 0x00}))
        return decodeUtf32(bytes, false);
    if (startsWith(bytes, {0x00, 0x00, 0xFE, 0xFF}))
        return decodeUtf32(bytes, true);
    if (startsWith(bytes, {0xFF, 0xFE}))
        return decodeUtf16(bytes, 2, false);
    if (startsWith(bytes, {0xFE, 0xFF}))
        return decodeUtf16(bytes, 2, true);
    if (startsWith(bytes, {'<', 0x00}))
        return decodeUtf16(bytes, 0, false);
    if (startsWith(bytes, {0x00, '<'}))
        return decodeUtf16(bytes, 0, true);
    return toWide(bytes);
}

irr::io::IXMLReader* createXmlReaderFromBytes(const std::string& bytes)
{
    const std::wstring text = decodeXmlBytes(bytes);
    irr::io::IrrXMLReaderUTF32* parser = irr::io::createIrrXMLReaderUTF32(new TextSource(text), true);
    return parser ? new CWideXmlReader(parser, elementStartLines(text)) : nullptr;
}

int xmlElementLine(const irr::io::IXMLReader* reader)
{
    const auto* ours = dynamic_cast<const CWideXmlReader*>(reader);
    return ours ? ours->line() : 0;
}

irr::io::IXMLReader* createXmlReaderFromFile(const std::string& path)
{
    std::string bytes;
    const FileProblem problem = readRegularFile(path, textFileSizeLimit, bytes);
    if (problem == FileProblem::missing)
        return nullptr; // the callers know which of their files are optional
    if (problem != FileProblem::none) {
        // A named pipe would hold an ordinary open for ever; a device or an endless file would exhaust memory.
        logError("The file \"%s\" %s: it is not read\n", path.c_str(), describeFileProblem(problem));
        return nullptr;
    }
    return createXmlReaderFromBytes(bytes);
}
