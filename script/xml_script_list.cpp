// The script XMLList of the ".xml" files of a script-data folder, and XMLDelete.
#include <memory>

#include "foundation/text_convert.h"
#include "script/internal/xml_script_natives.h"
#include "script/script_exception.h"
#include "script/script_side.h"
#include "script/script_string.h"

void ScriptXmlList::release()
{
    if (--refs == 0)
        delete this;
}

ScriptString* ScriptXmlList::name(unsigned index) const
{
    if (index >= names.size()) {
        setScriptException("Out of bounds index when getting file name from xml file list");
        return nullptr;
    }
    return guardNative<ScriptString*>(nullptr, [&] { return new ScriptString(std::wstring_view(names[index])); });
}

// A name that breaks the rule gives an empty list, without an exception.
ScriptXmlList* openScriptXmlList(const ScriptString& folder)
{
    return guardNative<ScriptXmlList*>(nullptr, [&] {
        auto list = std::make_unique<ScriptXmlList>();
        for (const std::string& name : listScriptDataFiles(callingScriptSide(), folder.narrow()))
            list->names.push_back(toWide(name));
        return list.release();
    });
}

void deleteScriptXmlFile(const ScriptString& name)
{
    guardNative([&] {
        if (!deleteScriptDataFile(callingScriptSide(), name.narrow()))
            setScriptException(badXmlNameMessage);
    });
}
