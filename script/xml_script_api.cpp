// The script XML types. A placeholder that registers nothing until the XML types are written; the engine set-up
// already calls it at its place in the order, and the module managers reach the types through moduleDataStreams.
#include "script/xml_script_api.h"

void registerXmlScriptApi() {}
