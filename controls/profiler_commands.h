// The console command that chooses which processing thread the "Server Profiling" window shows.
#pragma once

// Adds "profile_server" to the console's commands.
void registerProfilerCommands();
