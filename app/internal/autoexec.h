// autoexec.ini: console commands the player wants run at every start, one per line.
#pragma once
#include <string>

// The text of a new autoexec.ini: two comment lines and an empty one (83 bytes, CR LF line ends).
extern const char* const autoexecTemplate;

// When the file exists, announces it on the console and runs each of its lines (comments and blank lines
// dropped) through the console's command runner, in order. Otherwise creates it with autoexecTemplate.
void runAutoexec(const std::string& path);
