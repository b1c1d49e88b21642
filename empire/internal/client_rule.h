// The rule of the client engine's natives: the interface may read only the empire the local user views.
#pragma once

class empire;

// True for the active empire; otherwise false with the script exception "Attempted to access a non-client empire
// in client code." on the calling script.
bool clientMayRead(const empire* e);
// The same test without an exception, for natives that answer other empires with a neutral value.
bool isActiveEmpire(const empire* e);
