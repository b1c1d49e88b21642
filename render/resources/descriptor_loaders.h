// The descriptor files of the graphics resources: "materials.txt" and "models.txt".
#pragma once
#include <string>

// Reads one material descriptor file into the registry's materials. Problems are logged one line each
// ("file(line) error Mxxx: text") and the file goes on.
void loadMaterialDescriptors(const std::string& path);
// Reads one model descriptor file into the registry's models ("file(line) error Mdxxx: text").
void loadModelDescriptors(const std::string& path);
