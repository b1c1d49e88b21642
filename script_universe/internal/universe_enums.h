// The enumerations of the universe script interface, each registered where the registration order needs it.
#pragma once

class UniverseRegistrar;

void registerStanceEnum(const UniverseRegistrar& r);        // AIStance
void registerObjectFlagEnum(const UniverseRegistrar& r);    // ObjectFlag
void registerSubSystemEnums(const UniverseRegistrar& r);    // SysState, DockingMode, CarrierMode
void registerOrderEnums(const UniverseRegistrar& r);        // OrderType, OrderArgumentType
void registerOddityEnum(const UniverseRegistrar& r);        // OddityType
void registerTimedEffectEnum(const UniverseRegistrar& r);   // TimedEffectFlag
// AchievementID from the loaded achievement list (empty when none is loaded).
void registerAchievementEnum(const UniverseRegistrar& r);
