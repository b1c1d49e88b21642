// The design exchange's pieces that need neither a window nor a connection: the list page reader, the file name
// a download is stored under, and the site addresses built from the host settings.
#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "controls/online_explorer.h"

// No reply of the design site or the forum is longer: a larger one is refused whole (no file, no page).
inline constexpr std::size_t exchangeReplyLimit = std::size_t(1) << 20;

// Reads a list page: one design a line, fields split at '|', each "key=value" with at least one character on
// either side of the first '='. A line with a name adds its design and puts its author (lower-case ASCII) into
// `authors`. Returns the number of pages, (tt + pp - 1) / pp, each 1 when absent, 0 when either is below 1.
unsigned readDesignList(const std::string& body, std::vector<OnlineDesign>& designs,
                        std::map<std::string, int>& authors);

// The name a downloaded design is stored under: the part after the last '/' or '\' of what the site offered,
// cut to ASCII letters, digits, ' ', '-', '_' and '.', without leading dots and blanks or trailing blanks and dots,
// at most 120 characters, ending in ".xml" (added when missing). Empty (refused) when nothing is left.
std::string plainDownloadName(const std::string& offered);

// The site address of a host setting: kept with its own "http://" or "https://", else `scheme` + "://" in front;
// no trailing '/'.
std::string exchangeSiteUrl(const std::string& host, const char* scheme);

// The value of the filename="..." parameter of a header line when it is a Content-Disposition line (the name
// compared without case), else nothing (an empty text).
std::string dispositionFileName(const char* line, std::size_t length);

// The forum's verdict on a login reply: empty when it holds no error marker, else the error text after it
// (trimmed); `failed` tells which.
std::string loginErrorIn(const std::string& reply, bool& failed);
