// XML files of the program: a UTF-8 writer over the engine's writer interface, a file that replaces its target
// only when complete, and an engine reader that decodes UTF-8 and UTF-16 files.
#pragma once
#include <string>
#include <string_view>

#include <irrlicht/IXMLReader.h>

namespace irr::io {
class IWriteFile;
class IXMLWriter;
}

// The engine's stock writer writes wchar_t, which is UTF-32 here; this one writes UTF-8 with the same element,
// attribute, comment and text calls, escaping texts and attribute values with escapeMarkupText. It grabs the file
// and drops it when the writer goes. Returns a writer with one reference (drop it); null for a null file.
irr::io::IXMLWriter* createUtf8XmlWriter(irr::io::IWriteFile* file);

// A file written beside `path` under a temporary name and renamed over `path` when its last reference is dropped,
// so that readers never see half a file and a failed write leaves the old file as it was. Null (and nothing
// created) when the temporary file cannot be opened. One reference, owned by the caller.
irr::io::IWriteFile* createReplacingWriteFile(const std::string& path);

// An engine XML reader (wide, reference-counted) over a file that may be UTF-8 (with or without its byte-order
// mark), UTF-16 in either byte order (with a mark, or recognised by a leading '<' next to a zero byte) or UTF-32
// with a mark. The text is decoded here, because the stock reader widens UTF-8 byte by byte. Needs no device:
// any thread may read. Only a regular file is read (a named pipe never blocks). Null for a missing file, and with
// one error line naming the file for one that is no regular file, cannot be read or is longer than
// textFileSizeLimit. The reader has one reference (drop it).
irr::io::IXMLReader* createXmlReaderFromFile(const std::string& path);
// The same over bytes in memory (module data of a save).
irr::io::IXMLReader* createXmlReaderFromBytes(const std::string& bytes);
// For a reader made by the two functions above: the line (1 for the first) of the start tag of the latest element
// read, for a data file's error lines. 0 before the first element and for any other reader.
int xmlElementLine(const irr::io::IXMLReader* reader);

// The text with &, <, >, " and ' written as the entities that XML and HTML readers both know.
std::string escapeMarkupText(std::string_view text);

// The decoding step alone: the file's bytes as wide text, without a byte-order mark.
std::wstring decodeXmlBytes(const std::string& bytes);
