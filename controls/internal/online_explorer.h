// The online design exchange as the console uses it: one explorer for the program, made on first use. Until a
// library brings a real one, the stand-in refuses every request with its last error.
#pragma once
#include <string>
#include <vector>

#include "foundation/upward_link.h"

class COnlineExplorer {
public:
    struct DesignEntry {
        std::wstring name;
        unsigned id = 0;
    };

    virtual ~COnlineExplorer() = default;
    virtual bool login(const std::wstring& user, const std::wstring& password) { return false; }
    // One page of the design list; `userFilter` 0 lists everyone's.
    virtual bool listPage(std::vector<DesignEntry>& designs, unsigned page, unsigned userFilter) { return false; }
    // The id recorded for a design of that name among the listed ones, or -1.
    virtual long long findDesignId(const std::string& name) { return -1; }
    // Stores the design among the user's layouts; `storedAs` gets the file name.
    virtual bool download(std::wstring& storedAs, unsigned id) { return false; }
    virtual bool upload(std::wstring& result, const std::string& path) { return false; }
    virtual std::wstring getLastError() const { return L"The online design exchange is not available"; }
    // Opens the community page window; false when it cannot.
    virtual bool showCommunityPage() { return false; }
};

// The explorer: the stand-in until a library installs one.
extern UpwardLink<COnlineExplorer> onlineExplorer;
