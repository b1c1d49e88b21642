// The empires in the whole-game test hooks' digest.
#pragma once
#include <string>

class empire;

// Lines "empire <id> ..." for every listed empire on a host or in single play, and on a network client for its
// own empire only (what the host mirrors to it): each statistic as it travels (three digits), each researched
// level and the research target, the empire's own designs, which structures it may build, its relations and its
// settings, in a fixed order.
class EmpireDigest {
public:
    static void append(std::string& out);

private:
    static void appendEmpire(const empire& e, std::string& out);
};
