// Registration of the script XML interface, and the writer and reader over memory for module data.
#include "script/internal/xml_script_api.h"

#include <angelscript.h>
#include <irrlicht/IWriteFile.h>
#include <irrlicht/IXMLReader.h>
#include <irrlicht/IXMLWriter.h>

#include "foundation/xml_files.h"
#include "script/registration.h"
#include "script/internal/xml_script_natives.h"
#include "script/module_data.h"
#include "script/script_engines.h"
#include "script/script_side.h"
#include "script/script_state.h"

using namespace AngelScript;

namespace {

// A plain function taking the object first lets the compiler convert to the base class that holds
// the reference count. Irrlicht's interfaces inherit that base virtually, which rules out an
// ordinary member pointer conversion.
template <class T>
void grab(T* object) { object->grab(); }
// Gives up one reference and deletes the object at the last one. The bool that Irrlicht's drop
// returns is discarded to fit "void f()".
template <class T>
void drop(T* object) { object->drop(); }

void registerNodeKinds(asIScriptEngine* engine)
{
    // The values equal Irrlicht's EXML_NODE numbers, because xmlNodeType passes the reader's
    // number on with a plain cast. Renumbering an entry here would make scripts misread nodes.
    registerScriptEnum(engine, "XML_Node",
                       {{"XN_None", 0}, {"XN_Element", 1}, {"XN_Element_End", 2}, {"XN_Text", 3},
                        {"XN_Comment", 4}, {"XN_CData", 5}, {"XN_Unknown", 6}});
}

void registerReader(asIScriptEngine* engine)
{
    // The type has to be known before behaviours and methods can name it. Size 0 with asOBJ_REF
    // means scripts hold it by handle, with its lifetime run by the addref and release behaviours
    // below.
    engine->RegisterObjectType("XMLReader", 0, asOBJ_REF);
    // The factory's object arrives with one reference, which the script takes over, so no extra
    // grab is needed.
    registerScriptBehaviours(engine, "XMLReader",
                             {
                                 {asBEHAVE_FACTORY, "XMLReader@ f(const string &)", asFUNCTION(openScriptXmlReader), asCALL_CDECL},
                                 {asBEHAVE_ADDREF, "void f()", asFUNCTION(grab<ScriptXmlReader>), asCALL_CDECL_OBJFIRST},
                                 {asBEHAVE_RELEASE, "void f()", asFUNCTION(drop<ScriptXmlReader>), asCALL_CDECL_OBJFIRST},
                             });
    // getAttributeName takes a uint and getAttributeValue an int, as their natives do. Both
    // indexes are checked as long long, so -1 is out of range and gives an empty text.
    registerScriptMethods(engine, "XMLReader",
                          {
                              {"bool advance()", asFUNCTION(xmlAdvance), asCALL_CDECL_OBJFIRST},
                              {"XML_Node getNodeType()", asFUNCTION(xmlNodeType), asCALL_CDECL_OBJFIRST},
                              {"string@ getNodeName()", asFUNCTION(xmlNodeName), asCALL_CDECL_OBJFIRST},
                              {"string@ getNodeData()", asFUNCTION(xmlNodeData), asCALL_CDECL_OBJFIRST},
                              {"uint getAttributeCount()", asFUNCTION(xmlAttributeCount), asCALL_CDECL_OBJFIRST},
                              {"string@ getAttributeName(uint)", asFUNCTION(xmlAttributeName), asCALL_CDECL_OBJFIRST},
                              {"string@ getAttributeValue(int)", asFUNCTION(xmlAttributeValueAt), asCALL_CDECL_OBJFIRST},
                              {"string@ getAttributeValue(const string &)", asFUNCTION(xmlAttributeValueOf),
                               asCALL_CDECL_OBJFIRST},
                              {"bool hasAttribute(const string &)", asFUNCTION(xmlHasAttribute), asCALL_CDECL_OBJFIRST},
                          });
}

// Adjacent string literals join, so these macros build the declarations below. QV_PAIR starts with
// a comma and can follow "bool" directly: one pair yields "void addElement(const string &, bool,
// const string &, const string &)".
#define QV_TEXT "const string &"
#define QV_PAIR ", " QV_TEXT ", " QV_TEXT

void registerWriter(asIScriptEngine* engine)
{
    using irr::io::IXMLWriter;
    engine->RegisterObjectType("XMLWriter", 0, asOBJ_REF);
    registerScriptBehaviours(engine, "XMLWriter",
                             {
                                 {asBEHAVE_FACTORY, "XMLWriter@ f(const string &)", asFUNCTION(openScriptXmlWriter), asCALL_CDECL},
                                 {asBEHAVE_ADDREF, "void f()", asFUNCTION(grab<IXMLWriter>), asCALL_CDECL_OBJFIRST},
                                 {asBEHAVE_RELEASE, "void f()", asFUNCTION(drop<IXMLWriter>), asCALL_CDECL_OBJFIRST},
                             });
    // Each addElement overload has its own native, and the number of QV_PAIR uses must equal the
    // digit in the native's name. Five name and value pairs are the most one call can take here.
    registerScriptMethods(
        engine, "XMLWriter",
        {
            {"void createHeader()", asFUNCTION(xmlCreateHeader), asCALL_CDECL_OBJFIRST},
            {"void addElement(" QV_TEXT ", bool)", asFUNCTION(xmlAddElement0), asCALL_CDECL_OBJFIRST},
            {"void addElement(" QV_TEXT ", bool" QV_PAIR ")", asFUNCTION(xmlAddElement1), asCALL_CDECL_OBJFIRST},
            {"void addElement(" QV_TEXT ", bool" QV_PAIR QV_PAIR ")", asFUNCTION(xmlAddElement2), asCALL_CDECL_OBJFIRST},
            {"void addElement(" QV_TEXT ", bool" QV_PAIR QV_PAIR QV_PAIR ")", asFUNCTION(xmlAddElement3),
             asCALL_CDECL_OBJFIRST},
            {"void addElement(" QV_TEXT ", bool" QV_PAIR QV_PAIR QV_PAIR QV_PAIR ")", asFUNCTION(xmlAddElement4),
             asCALL_CDECL_OBJFIRST},
            {"void addElement(" QV_TEXT ", bool" QV_PAIR QV_PAIR QV_PAIR QV_PAIR QV_PAIR ")",
             asFUNCTION(xmlAddElement5), asCALL_CDECL_OBJFIRST},
            {"void closeTag(const string& in)", asFUNCTION(xmlCloseTag), asCALL_CDECL_OBJFIRST},
            {"void addComment(const string& in)", asFUNCTION(xmlAddComment), asCALL_CDECL_OBJFIRST},
            {"void addText(const string& in)", asFUNCTION(xmlAddText), asCALL_CDECL_OBJFIRST},
            {"void addLineBreak()", asFUNCTION(xmlAddLineBreak), asCALL_CDECL_OBJFIRST},
        });
}

#undef QV_PAIR
#undef QV_TEXT

void registerList(asIScriptEngine* engine)
{
    // ScriptXmlList keeps its own reference count and is no Irrlicht object, so its members are
    // registered directly with asCALL_THISCALL in place of grab and drop.
    engine->RegisterObjectType("XMLList", 0, asOBJ_REF);
    registerScriptBehaviours(engine, "XMLList",
                             {
                                 {asBEHAVE_FACTORY, "XMLList@ f(const string &)", asFUNCTION(openScriptXmlList), asCALL_CDECL},
                                 {asBEHAVE_ADDREF, "void f()", asMETHOD(ScriptXmlList, addRef), asCALL_THISCALL},
                                 {asBEHAVE_RELEASE, "void f()", asMETHOD(ScriptXmlList, release), asCALL_THISCALL},
                             });
    registerScriptMethods(engine, "XMLList",
                          {
                              {"uint getFileCount()", asMETHOD(ScriptXmlList, count), asCALL_THISCALL},
                              {"string@ getFileName(uint)", asMETHOD(ScriptXmlList, name), asCALL_THISCALL},
                          });
    // A global function, since deleting needs no list object. The folder is chosen by the side of
    // the calling script.
    engine->RegisterGlobalFunction("void XMLDelete(const string&)", asFUNCTION(deleteScriptXmlFile), asCALL_CDECL);
}

// A write file that appends to a shared text: module data go into the save file, not onto the disk.
class CTextWriteFile : public irr::io::IWriteFile {
public:
    explicit CTextWriteFile(std::shared_ptr<std::string> target) : sink(std::move(target)) {}
    // Appends the bytes as they come, with the length given by size, so a zero byte does not end
    // the text. The full size is reported because append either takes everything or throws.
    irr::s32 write(const void* buffer, irr::u32 size) override
    {
        sink->append(static_cast<const char*>(buffer), size);
        return irr::s32(size);
    }
    bool seek(long, bool) override { return false; } // the writer only appends
    // Counts the whole shared text, including anything it held before this file was made.
    long getPos() const override { return long(sink->size()); }
    const irr::io::path& getFileName() const override { return name; }

private:
    // Shared ownership keeps the text alive for as long as the file exists, even if the code that
    // supplied it lets go first.
    std::shared_ptr<std::string> sink;
    // A member because getFileName returns a reference; the name stands for no file on disk.
    irr::io::path name = "module data";
};

}

void registerXmlScriptApi()
{
    registerXmlScriptTypes(scriptState.serverEngine, ScriptSide::server);
    registerXmlScriptTypes(scriptState.clientEngine, ScriptSide::client);
    // Hands the module data code its two entry points, writer first and then reader, so it can
    // open both over memory.
    scriptState.moduleDataStreams = {openXmlWriterToText, openXmlReaderOnText};
}

void registerXmlScriptTypes(asIScriptEngine* engine, ScriptSide side)
{
    // Natives such as openScriptXmlList and deleteScriptXmlFile ask callingScriptSide for their
    // folder, so the engine has to carry its side before scripts run.
    setScriptSide(engine, side);
    // Comes before registerReader, whose getNodeType declaration names XML_Node.
    registerNodeKinds(engine);
    registerReader(engine);
    registerWriter(engine);
    registerList(engine);
}

void* openXmlWriterToText(std::shared_ptr<std::string> sink)
{
    auto* file = new CTextWriteFile(std::move(sink));
    irr::io::IXMLWriter* writer = createUtf8XmlWriter(file);
    // Gives up the reference from new, leaving the file to the writer, so that it goes away when
    // the writer does. Without this drop the file and its share of the text would leak.
    file->drop();
    // The pointer loses its type here and no base class adjustment can follow, so the receiver
    // must treat it as exactly an IXMLWriter, the type the script methods expect.
    return writer;
}

void* openXmlReaderOnText(std::string bytes)
{
    // The result can be null, so test it before handing it to a script.
    return createXmlReaderFromBytes(bytes);
}
