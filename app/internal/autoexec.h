// autoexec.ini: console commands the player wants run at every start, one per line.
#pragma once
#include <string>

// The text of a new autoexec.ini: two comment lines and an empty one (83 bytes, CR LF line ends).
extern const char* const autoexecTemplate;

// When the file holds something, announces it on the console and runs each of its lines (comments and blank lines
// dropped) through the console's command runner, in order. A missing, empty or unreadable file is written with
// autoexecTemplate instead (through a temporary copy); a named pipe or a folder in its place is logged and skipped.
void runAutoexec(const std::string& path);
