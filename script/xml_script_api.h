// The XMLReader, XMLWriter and XMLList script types of both engines.
#pragma once

void registerXmlScriptApi();
