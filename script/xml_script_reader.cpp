// The script XMLReader: the engine's wide XML reader over a script-data file, and its methods.
#include <irrlicht/IXMLReader.h>

#include "foundation/log.h"
#include "foundation/xml_files.h"
#include "script/internal/xml_script_natives.h"
#include "script/script_exception.h"
#include "script/script_side.h"
#include "script/script_string.h"

const char* const badXmlNameMessage =
    "Cannot create XML file in a custom directory, specify only the name without an extension.";

namespace {

// Every text result is a new string with one reference for the script.
ScriptString* newText(const wchar_t* text)
{
    return guardNative<ScriptString*>(nullptr, [&] { return new ScriptString(std::wstring_view(text ? text : L"")); });
}

// What a script gets for a file that is not there: a reader at its end. The script engine turns a null result of
// a factory into a "Null pointer access" exception as soon as the script takes a handle of it, so a missing file
// (a normal case: settings not saved yet) would otherwise stop the script.
class CEmptyXmlReader : public ScriptXmlReader {
public:
    bool read() override { return false; }
    irr::io::EXML_NODE getNodeType() const override { return irr::io::EXN_NONE; }
    unsigned int getAttributeCount() const override { return 0; }
    const wchar_t* getAttributeName(int) const override { return nullptr; }
    const wchar_t* getAttributeValue(int) const override { return nullptr; }
    const wchar_t* getAttributeValue(const wchar_t*) const override { return nullptr; }
    const wchar_t* getAttributeValueSafe(const wchar_t*) const override { return L""; }
    int getAttributeValueAsInt(const wchar_t*) const override { return 0; }
    int getAttributeValueAsInt(int) const override { return 0; }
    float getAttributeValueAsFloat(const wchar_t*) const override { return 0; }
    float getAttributeValueAsFloat(int) const override { return 0; }
    const wchar_t* getNodeName() const override { return nullptr; }
    const wchar_t* getNodeData() const override { return nullptr; }
    bool isEmptyElement() const override { return false; }
    irr::io::ETEXT_FORMAT getSourceFormat() const override { return irr::io::ETF_UTF32_LE; }
    irr::io::ETEXT_FORMAT getParserFormat() const override { return irr::io::ETF_UTF32_LE; }
};

bool validIndex(ScriptXmlReader* reader, long long index)
{
    return index >= 0 && index < (long long)reader->getAttributeCount();
}

}

ScriptXmlReader* openScriptXmlReader(const ScriptString& name)
{
    return guardNative<ScriptXmlReader*>(nullptr, [&]() -> ScriptXmlReader* {
        const std::string text = name.narrow();
        if (!isScriptDataName(text)) {
            setScriptException(badXmlNameMessage);
            return nullptr;
        }
        const std::optional<std::string> path = findScriptDataFile(callingScriptSide(), text);
        ScriptXmlReader* reader = path ? createXmlReaderFromFile(*path) : nullptr;
        return reader ? reader : new CEmptyXmlReader();
    });
}

bool xmlAdvance(ScriptXmlReader* reader)
{
    try {
        return reader->read();
    } catch (...) {
        logError("Error reading XML file. Cannot continue loading file.\n");
        return false;
    }
}

// The script enumeration uses the engine's node numbers.
int xmlNodeType(ScriptXmlReader* reader) { return int(reader->getNodeType()); }

ScriptString* xmlNodeName(ScriptXmlReader* reader) { return newText(reader->getNodeName()); }

ScriptString* xmlNodeData(ScriptXmlReader* reader) { return newText(reader->getNodeData()); }

unsigned xmlAttributeCount(ScriptXmlReader* reader) { return reader->getAttributeCount(); }

ScriptString* xmlAttributeName(ScriptXmlReader* reader, unsigned index)
{
    return newText(validIndex(reader, index) ? reader->getAttributeName(int(index)) : nullptr);
}

ScriptString* xmlAttributeValueAt(ScriptXmlReader* reader, int index)
{
    return newText(validIndex(reader, index) ? reader->getAttributeValue(index) : nullptr);
}

ScriptString* xmlAttributeValueOf(ScriptXmlReader* reader, const ScriptString& name)
{
    return newText(reader->getAttributeValue(name.wide().c_str()));
}

bool xmlHasAttribute(ScriptXmlReader* reader, const ScriptString& name)
{
    return reader->getAttributeValue(name.wide().c_str()) != nullptr;
}
