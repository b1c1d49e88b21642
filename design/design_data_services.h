// What the ship design library gives the libraries below it besides its script registrars: the effect link of
// universe objects, and the loaders and clear steps of the Effects and Effectors files.
#pragma once

// Start-up, before the first session and before any thread simulates.
void installDesignDataServices();
