// The list of every upward link, filled as the links are constructed.
#include "foundation/upward_link.h"

#include <algorithm>

namespace {
// A function-local list, so that links defined in any translation unit find it constructed.
std::vector<const UpwardLinkBase*>& links()
{
    static std::vector<const UpwardLinkBase*> list;
    return list;
}
} // namespace

UpwardLinkBase::UpwardLinkBase(const char* name, const char* provider) : serviceName(name), providerFolder(provider)
{
    links().push_back(this);
}

UpwardLinkBase::~UpwardLinkBase()
{
    auto& list = links();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

const std::vector<const UpwardLinkBase*>& UpwardLinkBase::all() { return links(); }
