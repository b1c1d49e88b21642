// The services of the utility script functions, filled by the libraries above at start-up.
#include "script/utility_services.h"

UtilityServices utilityServices;
