// The script XMLWriter: a UTF-8 writer over a script-data file that replaces the old file when it is closed.
#include <irrlicht/IWriteFile.h>
#include <irrlicht/IXMLWriter.h>

#include <initializer_list>
#include <vector>

#include "foundation/log.h"
#include "foundation/xml_files.h"
#include "script/internal/xml_script_api.h"
#include "script/internal/xml_script_natives.h"
#include "script/script_exception.h"
#include "script/script_side.h"
#include "script/script_string.h"

namespace {

// Attribute pairs as alternating names and values; the engine's call takes at most five pairs.
void writeElement(irr::io::IXMLWriter* writer, XmlText name, bool empty,
                  std::initializer_list<const ScriptString*> pairs)
{
    // Converting the texts allocates and may throw, so both the conversions and the write run
    // inside guardNative.
    guardNative([&] {
        std::vector<std::wstring> texts;
        // The vector owns the wide copies, because the writer takes bare pointers that must stay
        // valid until its call returns.
        for (const ScriptString* text : pairs)
            texts.push_back(text->wide());
        // Filling up to ten must come before any pointer is taken: growing the vector may move the
        // strings and leave earlier pointers dangling.
        texts.resize(10);
        const wchar_t* p[10];
        // Slots past the given texts become null rather than empty text. With two pairs, p[0] to
        // p[3] point at texts and p[4] to p[9] are null.
        for (size_t i = 0; i < 10; ++i)
            p[i] = i < pairs.size() ? texts[i].c_str() : nullptr;
        writer->writeElement(name.wide().c_str(), empty, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9]);
    });
}

}

// Gives the script a writer for one of its data files. A bad name raises a script exception and
// yields null, while a file that can't be opened still yields a working writer whose output is
// dropped.
irr::io::IXMLWriter* openScriptXmlWriter(const ScriptString& name)
{
    return guardNative<irr::io::IXMLWriter*>(nullptr, [&]() -> irr::io::IXMLWriter* {
        const std::string text = name.narrow();
        // The name is checked before a path is made from it, so a refused name never reaches the
        // file functions.
        if (!isScriptDataName(text)) {
            setScriptException(badXmlNameMessage);
            return nullptr;
        }
        // The path depends on which script side is calling. An empty result takes the same way out
        // as a file that fails to open.
        const std::optional<std::string> path = prepareScriptDataWrite(callingScriptSide(), text);
        irr::io::IWriteFile* file = path ? createReplacingWriteFile(*path) : nullptr;
        if (!file) {
            // A null factory result would stop the script with "Null pointer access"; it writes into nothing.
            logError("Unable to write script data file \"%s\"\n", text.c_str());
            return static_cast<irr::io::IXMLWriter*>(openXmlWriterToText(std::make_shared<std::string>()));
        }
        irr::io::IXMLWriter* writer = createUtf8XmlWriter(file);
        file->drop(); // the writer holds the file; the last release of the writer puts the file in place
        return writer;
    });
}

void xmlCreateHeader(irr::io::IXMLWriter* writer) { writer->writeXMLHeader(); }

// With no pairs, all ten attribute slots are passed as null.
void xmlAddElement0(irr::io::IXMLWriter* writer, XmlText name, bool empty) { writeElement(writer, name, empty, {}); }

void xmlAddElement1(irr::io::IXMLWriter* writer, XmlText name, bool empty, XmlText a1, XmlText v1)
{
    // The list holds addresses of the parameters, which outlive the call, so nothing is copied
    // before writeElement converts the texts.
    writeElement(writer, name, empty, {&a1, &v1});
}

void xmlAddElement2(irr::io::IXMLWriter* writer, XmlText name, bool empty, XmlText a1, XmlText v1, XmlText a2,
                    XmlText v2)
{
    writeElement(writer, name, empty, {&a1, &v1, &a2, &v2});
}

void xmlAddElement3(irr::io::IXMLWriter* writer, XmlText name, bool empty, XmlText a1, XmlText v1, XmlText a2,
                    XmlText v2, XmlText a3, XmlText v3)
{
    writeElement(writer, name, empty, {&a1, &v1, &a2, &v2, &a3, &v3});
}

void xmlAddElement4(irr::io::IXMLWriter* writer, XmlText name, bool empty, XmlText a1, XmlText v1, XmlText a2,
                    XmlText v2, XmlText a3, XmlText v3, XmlText a4, XmlText v4)
{
    writeElement(writer, name, empty, {&a1, &v1, &a2, &v2, &a3, &v3, &a4, &v4});
}

void xmlAddElement5(irr::io::IXMLWriter* writer, XmlText name, bool empty, XmlText a1, XmlText v1, XmlText a2,
                    XmlText v2, XmlText a3, XmlText v3, XmlText a4, XmlText v4, XmlText a5, XmlText v5)
{
    // Five pairs fill all ten slots exactly. A sixth would be cut off by the resize to ten in
    // writeElement.
    writeElement(writer, name, empty, {&a1, &v1, &a2, &v2, &a3, &v3, &a4, &v4, &a5, &v5});
}

void xmlCloseTag(irr::io::IXMLWriter* writer, XmlText name)
{
    // The temporary wide string lives until the end of the full expression, so its pointer holds
    // for the whole writer call.
    guardNative([&] { writer->writeClosingTag(name.wide().c_str()); });
}

void xmlAddComment(irr::io::IXMLWriter* writer, XmlText text)
{
    guardNative([&] { writer->writeComment(text.wide().c_str()); });
}

void xmlAddText(irr::io::IXMLWriter* writer, XmlText text)
{
    guardNative([&] { writer->writeText(text.wide().c_str()); });
}

void xmlAddLineBreak(irr::io::IXMLWriter* writer) { writer->writeLineBreak(); }
