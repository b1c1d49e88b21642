// The script_client library's service to the game session.
#pragma once

void registerGuiScriptsWithSession();
