// The universe types in the script variable snapshot ("printVals").
#pragma once

// Lets the snapshot show an Object's name and a State's figures. Part of the library's registration.
void installUniverseSnapshotReaders();
