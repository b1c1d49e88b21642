// XML files in UTF-8 or UTF-16 read through the engine's reader: decoded here, handed over as marked UTF-32.
#include "foundation/xml_files.h"

#include <irrlicht/IFileSystem.h>
#include <irrlicht/IReadFile.h>

#include <cstring>
#include <memory>

#include "foundation/text_convert.h"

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

std::string readAll(irr::io::IReadFile* file)
{
    const long size = file->getSize();
    if (size <= 0)
        return {};
    std::string bytes(size_t(size), '\0');
    file->seek(0);
    const irr::s32 got = file->read(bytes.data(), irr::u32(size));
    bytes.resize(got > 0 ? size_t(got) : 0);
    return bytes;
}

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

irr::io::IXMLReader* createXmlReaderFromBytes(irr::io::IFileSystem* fileSystem, const std::string& bytes,
                                              const irr::io::path& name)
{
    if (!fileSystem)
        return nullptr;
    // The engine reads a UTF-32 text with its mark as wchar_t without converting it (wchar_t is 32 bits here).
    static_assert(sizeof(wchar_t) == 4, "the hand-over format is UTF-32");
    const std::wstring text = L"\uFEFF" + decodeXmlBytes(bytes);
    const size_t size = text.size() * sizeof(wchar_t);
    std::unique_ptr<irr::c8[]> buffer(new irr::c8[size]);
    std::memcpy(buffer.get(), text.data(), size);
    irr::io::IReadFile* memory = fileSystem->createMemoryReadFile(buffer.get(), irr::s32(size), name, true);
    if (!memory)
        return nullptr;
    buffer.release(); // the memory file deletes it with delete[]
    irr::io::IXMLReader* reader = fileSystem->createXMLReader(memory);
    memory->drop();
    return reader;
}

irr::io::IXMLReader* createDecodingXmlReader(irr::io::IFileSystem* fileSystem, irr::io::IReadFile* file)
{
    if (!fileSystem || !file)
        return nullptr;
    return createXmlReaderFromBytes(fileSystem, readAll(file), file->getFileName());
}

irr::io::IXMLReader* createDecodingXmlReader(irr::io::IFileSystem* fileSystem, const std::string& path)
{
    if (!fileSystem)
        return nullptr;
    irr::io::IReadFile* file = fileSystem->createAndOpenFile(path.c_str());
    if (!file)
        return nullptr;
    irr::io::IXMLReader* reader = createDecodingXmlReader(fileSystem, file);
    file->drop();
    return reader;
}
