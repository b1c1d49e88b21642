// The engine's own file opens, limited to regular files read whole within a bound.
#pragma once
#include <cstddef>

namespace irr::io {
class IFileArchive;
class IFileSystem;
}

// The longest file the engine is handed: textures, meshes, fonts and shaders are far smaller.
inline constexpr std::size_t engineFileCap = std::size_t(256) * 1024 * 1024;

// An archive with no files of its own that answers every open the engine makes (textures, meshes, an .obj's
// material library, XML readers, shaders, fonts) before the engine would fopen the path itself, which blocks for
// ever on a named pipe and reads a device without end. Nothing at the path: null, so the engine fails as it did.
// A regular file of 1 to `maxBytes` bytes: a memory file with its bytes, named as the engine names a file it opens
// (its absolute path). Anything else (a named pipe, a device, a folder, an unreadable, oversized or empty file):
// one error line naming the file and the problem, and an empty memory file, which every engine loader refuses.
// An empty file from here has been reported: loaders stay silent on it. `files` owns the archive once added and
// must outlive it (the archive does not grab it, which would keep both alive). One reference for the caller, which
// IFileSystem::addFileArchive takes over (this engine's file system keeps it without a grab and drops it at the end).
irr::io::IFileArchive* createCheckedFileArchive(irr::io::IFileSystem* files, std::size_t maxBytes = engineFileCap);

// Adds that archive to `files`, ahead of any archive added later. Call right after the device is created, before
// anything opens a file through it. Main thread.
void addCheckedFileArchive(irr::io::IFileSystem* files);
