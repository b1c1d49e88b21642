// The handlers of the game's console commands, by group, for the command table. Each takes the whole argument
// list of its line (the command's name first) and runs on the main thread.
#pragma once
#include <string>
#include <vector>

using ConsoleArguments = std::vector<std::wstring>;

// Saving, loading, orders and settings (console_game_commands.cpp).
void saveGameCommand(const ConsoleArguments& arguments);
void loadGameCommand(const ConsoleArguments& arguments);
void giveOrderCommand(const ConsoleArguments& arguments);
void empireSettingCommand(const ConsoleArguments& arguments);
void gameSettingCommand(const ConsoleArguments& arguments);

// The online design exchange (console_design_exchange.cpp).
void listDesignsCommand(const ConsoleArguments& arguments);
void downloadDesignCommand(const ConsoleArguments& arguments);
void uploadDesignCommand(const ConsoleArguments& arguments);
void explorerCommand(const ConsoleArguments& arguments);

// Network play (console_network_commands.cpp).
void connectCommand(const ConsoleArguments& arguments);
void disconnectCommand(const ConsoleArguments& arguments);
void hostCommand(const ConsoleArguments& arguments);
void netSimCommand(const ConsoleArguments& arguments);
void sayCommand(const ConsoleArguments& arguments);
void nickCommand(const ConsoleArguments& arguments);
void playAsCommand(const ConsoleArguments& arguments);
void playersCommand(const ConsoleArguments& arguments);
void kickCommand(const ConsoleArguments& arguments);
void banCommand(const ConsoleArguments& arguments);
void remoteCommand(const ConsoleArguments& arguments);

// The camera and the display (console_display_commands.cpp).
void antiAliasCommand(const ConsoleArguments& arguments);
void showFpsCommand(const ConsoleArguments& arguments);
void shakeCommand(const ConsoleArguments& arguments);
void fovCommand(const ConsoleArguments& arguments);
void updateFalloffCommand(const ConsoleArguments& arguments);
void aspectCommand(const ConsoleArguments& arguments);
void zplaneCommand(const ConsoleArguments& arguments);
void freeformCommand(const ConsoleArguments& arguments);
void camModeCommand(const ConsoleArguments& arguments);
void camOffsetCommand(const ConsoleArguments& arguments);
void setAmbientCommand(const ConsoleArguments& arguments);
void empireColoursCommand(const ConsoleArguments& arguments);
void cheatsCommand(const ConsoleArguments& arguments);

// Cheats and inspection (console_cheat_commands.cpp).
void seeAllCommand(const ConsoleArguments& arguments);
void createShipCommand(const ConsoleArguments& arguments);
void addResourceCommand(const ConsoleArguments& arguments);
void addEmpireStatCommand(const ConsoleArguments& arguments);
void destroyCommand(const ConsoleArguments& arguments);
void setOwnerCommand(const ConsoleArguments& arguments);
void setEmpireColourCommand(const ConsoleArguments& arguments);
void listStatsCommand(const ConsoleArguments& arguments);
void listStatesCommand(const ConsoleArguments& arguments);
void listOrdersCommand(const ConsoleArguments& arguments);
void listSystemsCommand(const ConsoleArguments& arguments);
void zoomToCommand(const ConsoleArguments& arguments);
void debugFlagCommand(const ConsoleArguments& arguments);
void aiMessageCommand(const ConsoleArguments& arguments);

// Shared by the groups.
void printCommandHelp(const ConsoleArguments& arguments);
// Joins arguments from `first` with single spaces, quoting again those that hold a space.
std::wstring joinConsoleArguments(const ConsoleArguments& arguments, size_t first);
// A name that is one plain file name: no '/' or '\', not empty, "." or "..".
bool isPlainFileName(const std::wstring& name);
// The port of connect and host, read by parseShortNumber; false for a value above 65535.
bool readPort(const std::wstring& text, unsigned short& port);
// Where create_ship puts a ship of radius `shipRadius` beside an object at `at` of radius `radius`: on the line from
// the origin through the object, radius + shipRadius + 5 beyond its centre; (100, 0, 0) for an object at the origin.
struct ShipPlacement {
    float x, y, z;
};
ShipPlacement createShipPosition(float x, float y, float z, float radius, float shipRadius);
// Whether cheats may run now: switched on, and this program is not a network client.
bool cheatsAllowed();
// Clears the cheats when this program plays as a network client (a session start calls it).
void dropCheatsOnNetworkClient();
