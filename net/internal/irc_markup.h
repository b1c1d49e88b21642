// What IRC texts look like in the chat log's rich text: nick colours, escaped server texts and web links.
#pragma once
#include <string>
#include <string_view>

// The colour ("RRGGBB") a nick is shown in: one of six, chosen by its first and last byte. An empty nick takes the
// first.
const char* ircNickColourCode(std::string_view nick);
// The nick in its colour: "#c:" + colour + "#" + nick + "#c#", the nick escaped.
std::wstring ircNickColour(std::string_view nick);
// A text from the server (UTF-8) as rich text that shows it literally: every '#' doubled, so that it can neither
// recolour the log nor open a link of its own.
std::wstring ircText(std::string_view text);
// The same, and every web address in it a link (in the link colour) that shows the address as written. Only the
// addresses matched here become links, and the rich text's own rule decides what a click opens.
std::wstring ircTextWithLinks(std::string_view text);
