// The UTF-8 XML writer: the calls of the engine's writer interface, the bytes of UTF-8 text.
#include "foundation/xml_files.h"

#include <irrlicht/IWriteFile.h>
#include <irrlicht/IXMLWriter.h>

#include <string_view>

#include "foundation/text_convert.h"

namespace {

// Turns the engine's XML writer calls straight into UTF-8 bytes in the target file, keeping no
// document tree. Everything goes out through put, which also records that the current line is no
// longer empty. Line breaks come only from writeLineBreak, so the caller decides the layout, and
// tabs follow from the number of elements still open. Elements must be closed in reverse order by
// the caller, since names are not remembered or compared.
class CXmlUtf8Writer : public irr::io::IXMLWriter {
public:
    explicit CXmlUtf8Writer(irr::io::IWriteFile* target) : file(target) { file->grab(); }
    ~CXmlUtf8Writer() override { file->drop(); }

    void writeXMLHeader() override
    {
        put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        writeLineBreak();
    }

    void writeElement(const wchar_t* name, bool empty, const wchar_t* a1, const wchar_t* v1, const wchar_t* a2,
                      const wchar_t* v2, const wchar_t* a3, const wchar_t* v3, const wchar_t* a4, const wchar_t* v4,
                      const wchar_t* a5, const wchar_t* v5) override
    {
        if (!name)
            return;
        openTag(name);
        const wchar_t* pairs[][2] = {{a1, v1}, {a2, v2}, {a3, v3}, {a4, v4}, {a5, v5}};
        // A pair with a null name or value is skipped on its own; later pairs are still written.
        for (const auto& pair : pairs)
            writeAttribute(pair[0], pair[1]);
        closeTag(empty);
    }

    void writeElement(const wchar_t* name, bool empty, irr::core::array<irr::core::stringw>& names,
                      irr::core::array<irr::core::stringw>& values) override
    {
        if (!name)
            return;
        openTag(name);
        // Stops at the shorter list: three names with two values give two attributes.
        for (irr::u32 i = 0; i < names.size() && i < values.size(); ++i)
            writeAttribute(names[i].c_str(), values[i].c_str());
        closeTag(empty);
    }

    void writeComment(const wchar_t* comment) override
    {
        if (!comment)
            return;
        put("<!--");
        writeText(comment);
        put("-->");
    }

    void writeClosingTag(const wchar_t* name) override
    {
        if (!name)
            return;
        // Lowered before indenting, so the closing tag lines up with its opening tag, which was
        // indented before closeTag raised the depth. After text on the same line, as in
        // <a>text</a>, no tabs are added.
        --depth;
        indent();
        put("</");
        put(toNarrow(name));
        put(">");
    }

    void writeText(const wchar_t* text) override
    {
        if (!text)
            return;
        put(escaped(text));
    }

    void writeLineBreak() override
    {
        put("\n");
        // Must follow put, which clears the flag.
        atLineStart = true;
    }

private:
    void put(std::string_view bytes)
    {
        file->write(bytes.data(), irr::u32(bytes.size()));
        atLineStart = false;
    }

    // Nested elements are indented by one tab per open element, but only where a line begins.
    void indent()
    {
        // Tested once, before the loop, because the first tab written already clears the flag.
        if (!atLineStart)
            return;
        for (int i = 0; i < depth; ++i)
            put("\t");
    }

    void openTag(const wchar_t* name)
    {
        indent();
        put("<");
        put(toNarrow(name));
    }

    void closeTag(bool empty)
    {
        if (empty) {
            put(" />");
        } else {
            put(">");
            ++depth;
        }
    }

    void writeAttribute(const wchar_t* name, const wchar_t* value)
    {
        // An empty value is not null and is written as name="".
        if (!name || !value)
            return;
        put(" ");
        put(toNarrow(name));
        put("=\"");
        put(escaped(value));
        put("\"");
    }

    static std::string escaped(const wchar_t* text) { return escapeMarkupText(toNarrow(text)); }

    irr::io::IWriteFile* file; // grabbed for the writer's life
    int depth = 0; // open elements
    bool atLineStart = true;
};

}

irr::io::IXMLWriter* createUtf8XmlWriter(irr::io::IWriteFile* file)
{
    // The constructor grabs the file unconditionally, so null has to be stopped here.
    return file ? new CXmlUtf8Writer(file) : nullptr;
}

std::string escapeMarkupText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // One pass over the input, so the & of an added entity is not escaped again: a<b becomes
    // a&lt;b. Going byte by byte leaves UTF-8 intact, as its multi-byte sequences contain no ASCII
    // bytes.
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}
