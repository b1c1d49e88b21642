// The descriptor files of the graphics resources: "shaders.txt", "materials.txt" and "models.txt".
#pragma once
#include <string>

// Reads one material descriptor file into the registry's materials. Problems are logged one line each
// ("file(line) error Mxxx: text") and the file goes on.
void loadMaterialDescriptors(const std::string& path);
// Reads one shader descriptor file into the registry's material types ("file(line) error Sdxxx: text"). With
// `quiet`, a file that cannot be read is not reported.
void loadShaderDescriptors(const std::string& path, bool quiet);
// Reads one model descriptor file into the registry's models ("file(line) error Mdxxx: text").
void loadModelDescriptors(const std::string& path);
