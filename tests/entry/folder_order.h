// The folder order the build passes to the entry's tests (QV_FOLDER_ORDER, folders separated by spaces).
#pragma once
#include <sstream>
#include <string>
#include <vector>

namespace qvtest {

inline std::vector<std::string> folderOrder()
{
    std::istringstream text(QV_FOLDER_ORDER);
    std::vector<std::string> order;
    for (std::string folder; text >> folder;)
        order.push_back(folder);
    return order;
}

}
