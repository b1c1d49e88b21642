// The rule of the client engine's natives: the interface may read only the empire the local user views.
#pragma once

class empire;

// True for the active empire: natives that answer other empires with a neutral value test it first.
bool isActiveEmpire(const empire* e);
