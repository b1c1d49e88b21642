// Helpers of the empire tests: a game's empires made as a new game makes them, and a temporary data folder.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "empire/universe_empire_link.h"
#include "tests/support/temp_home.h"
#include "universe/empire_link.h"

namespace qvtest {

// The special empire, then listed empires with the IDs and names given. Every empire goes with the object.
class GameEmpires {
public:
    // While empires exist the empire library answers what universe objects ask of their owners, as in the program:
    // without it an owner given to an object reads as none.
    GameEmpires() : previousLink(empireLink.get())
    {
        installUniverseEmpireLink();
        createSpecialEmpires();
    }
    ~GameEmpires()
    {
        clearEmpires();
        empireLink.install(previousLink);
    }
    GameEmpires(const GameEmpires&) = delete;
    GameEmpires& operator=(const GameEmpires&) = delete;

    empire* add(unsigned char id, const wchar_t* name, bool player = false)
    {
        empire* e = addEmpire(id);
        if (e) {
            e->name = name;
            e->playerControlled = player;
        }
        return e;
    }

private:
    EmpireLink* previousLink;
};

// A temporary folder that is the working folder while it lives, so that data files load from "Game Data/".
class DataFolder {
public:
    DataFolder() : root(makeTempDir("qvempire")), previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(root);
    }
    ~DataFolder()
    {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(root);
    }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    // Writes the bytes to a file below the folder, making its folders.
    std::string write(const std::string& relative, const std::string& bytes) const
    {
        const std::filesystem::path path = root / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    // Removes a file written before.
    void remove(const std::string& relative) const { std::filesystem::remove(root / relative); }

private:
    std::filesystem::path root, previous;
};

}
