// The orders library's side of the empires' commands and build lists.
#pragma once

// Makes the empires' orders link this library's (the library's registration).
void installEmpireOrdersLink();
