// What effect natives change beyond an object's states: its owner's research rate, a planet's population.
#pragma once

class empire;
class generic_object;

void modResearchRate(empire* owner, float amount);
// A planet's maximum population changes by `amount`; a population left above the new maximum falls to it (through
// the population change while the planet has an owner, directly without). Other kinds are left alone.
void changeMaxPopulation(generic_object& planet, float amount);
