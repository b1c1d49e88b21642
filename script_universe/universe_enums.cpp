// The enumerations of the universe script interface, each value the number the native code stores.
#include "script_universe/internal/universe_enums.h"

#include <string>
#include <vector>

#include "empire/achievements.h"
#include "foundation/text_convert.h"
#include "orders/object_ai.h"
#include "orders/order.h"
#include "orders/order_descriptor.h"
#include "script_universe/internal/universe_registration.h"
#include "universe/effect_link.h"
#include "universe/object_flags.h"
#include "universe/oddity.h"
#include "universe/sys_ref.h"

void registerStanceEnum(const UniverseRegistrar& r)
{
    r.enumeration("AIStance", {{"AIS_Engage", AIS_Engage},
                               {"AIS_HoldPosition", AIS_HoldPosition},
                               {"AIS_HoldFire", AIS_HoldFire},
                               {"AIS_Defend", AIS_Defend}});
}

// Bits 9 to 15 have no names. The setting bits reach the sign bit, which the engine stores as a negative int; the
// natives read the value back as the same 32 bits.
void registerObjectFlagEnum(const UniverseRegistrar& r)
{
    r.enumeration("ObjectFlag",
                  {{"objValid", objValid},           {"objQueueDestroy", objQueueDestroy},
                   {"objImportant", objImportant},   {"objRepeatQueue", objRepeatQueue},
                   {"objGlobalVisibility", objGlobalVisibility},
                   {"objSilentDestroy", objSilentDestroy},
                   {"objForceReparent", objForceReparent},
                   {"objPauseQueue", objPauseQueue}, {"objDbgFlag", objDbgFlag},
                   {"objUser00", objUser00},         {"objUser01", objUser01},
                   {"objUser02", objUser02},         {"objUser03", objUser03},
                   {"objUser04", objUser04},         {"objUser05", objUser05},
                   {"objUser06", objUser06},         {"objUser07", objUser07},
                   {"objSetting00", objSetting00},   {"objSetting01", objSetting01},
                   {"objSetting02", objSetting02},   {"objSetting03", objSetting03},
                   {"objSetting04", objSetting04},   {"objSetting05", objSetting05},
                   {"objSetting06", objSetting06},   {"objSetting07", int(unsigned(objSetting07))}});
}

// Subsystem states and the two hull settings, as designs store them (no state 1, no carrier modes 1 and 3).
void registerSubSystemEnums(const UniverseRegistrar& r)
{
    r.enumeration("SysState", {{"SS_Active", SS_Active}, {"SS_Disabled", SS_Disabled}, {"SS_Destroyed", SS_Destroyed}});
    r.enumeration("DockingMode", {{"DM_Never", 0}, {"DM_Contested", 1}, {"DM_Clear", 2}});
    r.enumeration("CarrierMode", {{"CM_None", 0}, {"CM_FullComplement", 2}, {"CM_Replenish", 4}});
}

// The order kinds as the kind table names them, and the argument tags (the own-text tag is listed first, though it is 2).
void registerOrderEnums(const UniverseRegistrar& r)
{
    std::vector<UniverseRegistrar::EnumValue> kinds;
    for (unsigned type = 0; type < placeholderOrderType(); ++type)
        if (const char* name = orderTypeScriptName(type))
            kinds.push_back({name, int(type)});
    r.enumeration("OrderType", kinds);
    r.enumeration("OrderArgumentType", {{"OA_None", OA_None},
                                        {"OA_String", OA_String},
                                        {"OA_CommonString", OA_CommonString},
                                        {"OA_Float", OA_Float},
                                        {"OA_Bool", OA_Bool}});
}

void registerOddityEnum(const UniverseRegistrar& r)
{
    r.enumeration("OddityType", {{"ODT_Asteroid", ODT_Asteroid}, {"ODT_Comet", ODT_Comet}});
}

void registerTimedEffectEnum(const UniverseRegistrar& r)
{
    r.enumeration("TimedEffectFlag", {{"TEF_None", TEF_None}, {"TEF_Parent", TEF_Parent}});
}

// One value per loaded achievement: "AID_" and its id narrowed to the low byte of each UTF-16 unit, with its position as
// the value. A repeated id is refused by the engine and the rest still register.
void registerAchievementEnum(const UniverseRegistrar& r)
{
    r.engine->RegisterEnum("AchievementID");
    for (unsigned i = 0, n = getAchievementCount(); i < n; ++i) {
        const Achievement* achievement = getAchievement(int(i));
        std::string name = "AID_";
        for (char16_t unit : toUtf16(achievement->id))
            name += char(unit & 0xFF);
        r.engine->RegisterEnumValue("AchievementID", name.c_str(), achievement->numId);
    }
}
