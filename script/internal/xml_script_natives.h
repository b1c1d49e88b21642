// The natives behind the script XML types, one file per type; xml_script_types.cpp registers them.
#pragma once
#include <string>
#include <vector>

namespace irr::io {
class IXMLWriter;
template <class char_type, class super_class>
class IIrrXMLReader;
}
namespace irr {
class IReferenceCounted;
}
class ScriptString;

using ScriptXmlReader = irr::io::IIrrXMLReader<wchar_t, irr::IReferenceCounted>;

// The script exception of a name that breaks the name rule.
extern const char* const badXmlNameMessage;

// The script list of file names.
class ScriptXmlList {
public:
    void addRef() { ++refs; }
    void release();
    unsigned count() const { return unsigned(names.size()); }
    ScriptString* name(unsigned index) const;

    std::vector<std::wstring> names;

private:
    int refs = 1; // the script that made the list owns it; one thread at a time
};

ScriptXmlReader* openScriptXmlReader(const ScriptString& name);
ScriptXmlList* openScriptXmlList(const ScriptString& folder);
irr::io::IXMLWriter* openScriptXmlWriter(const ScriptString& name);
void deleteScriptXmlFile(const ScriptString& name);

// Reader methods, the reader first.
bool xmlAdvance(ScriptXmlReader* reader);
int xmlNodeType(ScriptXmlReader* reader);
ScriptString* xmlNodeName(ScriptXmlReader* reader);
ScriptString* xmlNodeData(ScriptXmlReader* reader);
unsigned xmlAttributeCount(ScriptXmlReader* reader);
ScriptString* xmlAttributeName(ScriptXmlReader* reader, unsigned index);
ScriptString* xmlAttributeValueAt(ScriptXmlReader* reader, int index);
ScriptString* xmlAttributeValueOf(ScriptXmlReader* reader, const ScriptString& name);
bool xmlHasAttribute(ScriptXmlReader* reader, const ScriptString& name);

// Writer methods, the writer first; each addElement form takes one more attribute pair.
using XmlText = const ScriptString&;
void xmlCreateHeader(irr::io::IXMLWriter* writer);
void xmlAddElement0(irr::io::IXMLWriter* writer, XmlText name, bool empty);
void xmlAddElement1(irr::io::IXMLWriter* writer, XmlText name, bool empty, XmlText a1, XmlText v1);
void xmlAddElement2(irr::io::IXMLWriter* writer, XmlText name, bool empty, XmlText a1, XmlText v1, XmlText a2,
                    XmlText v2);
void xmlAddElement3(irr::io::IXMLWriter* writer, XmlText name, bool empty, XmlText a1, XmlText v1, XmlText a2,
                    XmlText v2, XmlText a3, XmlText v3);
void xmlAddElement4(irr::io::IXMLWriter* writer, XmlText name, bool empty, XmlText a1, XmlText v1, XmlText a2,
                    XmlText v2, XmlText a3, XmlText v3, XmlText a4, XmlText v4);
void xmlAddElement5(irr::io::IXMLWriter* writer, XmlText name, bool empty, XmlText a1, XmlText v1, XmlText a2,
                    XmlText v2, XmlText a3, XmlText v3, XmlText a4, XmlText v4, XmlText a5, XmlText v5);
void xmlCloseTag(irr::io::IXMLWriter* writer, XmlText name);
void xmlAddComment(irr::io::IXMLWriter* writer, XmlText text);
void xmlAddText(irr::io::IXMLWriter* writer, XmlText text);
void xmlAddLineBreak(irr::io::IXMLWriter* writer);
