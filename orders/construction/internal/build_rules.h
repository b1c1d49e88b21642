// Planet build rules: the kinds of rule a build list holds, and the list itself.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <irrlicht/IXMLReader.h>

#include "empire/build_priorities.h"

class SubSystemDef;
class empire;
class objHabitation;
namespace AngelScript {
class asIScriptFunction;
}

// Queues a structure of the definition on the planet when its owner has unlocked it. True when queued.
bool tryBuildStructure(const SubSystemDef* definition, objHabitation* planet);
// Whether the empire has unlocked the definition, and at which level.
bool unlockedLevel(const empire& owner, const SubSystemDef& definition, float& level);

// A rule with its kind, as the saved records number them.
class build_rule : public build_priorities {
public:
    virtual uint32_t kind() const = 0;
    // The kind, then the rule's fields.
    void save(SaveFileWriter& out) const override;

protected:
    virtual void saveFields(SaveFileWriter& out) const {}
};

// 0: holds the list while the planet's queue is not empty.
class bp_wait_for_empty_queue : public build_rule {
public:
    bool evaluate(objHabitation* planet) override;
    uint32_t kind() const override { return 0; }
};

// 1: up to n structures of the definition.
class bp_build_n : public build_rule {
public:
    bp_build_n(const SubSystemDef* def, uint32_t count) : definition(def), n(count) {}
    bool evaluate(objHabitation* planet) override;
    uint32_t kind() const override { return 1; }
    void saveFields(SaveFileWriter& out) const override;
    const SubSystemDef* definition;
    uint32_t n;
};

// 2: one structure of the definition for every `per` structures of the planet.
class bp_build_per_n : public build_rule {
public:
    bp_build_per_n(const SubSystemDef* def, uint32_t every) : definition(def), per(every) {}
    bool evaluate(objHabitation* planet) override;
    uint32_t kind() const override { return 2; }
    void saveFields(SaveFileWriter& out) const override;
    const SubSystemDef* definition;
    uint32_t per;
};

// 3: builds while a resource is low (as a share of its maximum with the percent flag, else as free room).
class bp_build_when_needed : public build_rule {
public:
    bp_build_when_needed(bool percentFlag, float limit, const SubSystemDef* def, const std::wstring* res)
        : percent(percentFlag), threshold(limit), definition(def), resource(res) {}
    bool evaluate(objHabitation* planet) override;
    uint32_t kind() const override { return 3; }
    void saveFields(SaveFileWriter& out) const override;
    bool percent;
    float threshold;
    const SubSystemDef* definition;
    const std::wstring* resource; // interned
};

// 4: replaces a structure of one definition with another when a resource passes a level.
class bp_replace_when_useless : public build_rule {
public:
    bp_replace_when_useless(const SubSystemDef* withDef, const SubSystemDef* replaceDef, const std::wstring* res,
                            float value, bool lowFlag, bool percentFlag)
        : with(withDef), replace(replaceDef), resource(res), level(value), low(lowFlag), percent(percentFlag) {}
    bool evaluate(objHabitation* planet) override;
    uint32_t kind() const override { return 4; }
    void saveFields(SaveFileWriter& out) const override;
    const SubSystemDef* with;
    const SubSystemDef* replace;
    const std::wstring* resource; // interned
    float level;
    bool low, percent;
};

// 5: one of several definitions, drawn by weight.
class bp_build_rand : public build_rule {
public:
    struct buildWithWeight {
        const SubSystemDef* definition;
        uint32_t weight;
    };
    bool evaluate(objHabitation* planet) override;
    uint32_t kind() const override { return 5; }
    void saveFields(SaveFileWriter& out) const override;
    // A weight of 0 counts as 1.
    void add(const SubSystemDef* definition, uint32_t weight);
    std::vector<buildWithWeight> items;
    uint32_t totalWeight = 0;
};

// 6: rebuilds a random structure once the owner's level for it has risen by the threshold.
class bp_rebuild_rand : public build_rule {
public:
    explicit bp_rebuild_rand(float threshold) : levelThreshold(threshold) {}
    bool evaluate(objHabitation* planet) override;
    uint32_t kind() const override { return 6; }
    void saveFields(SaveFileWriter& out) const override;
    float levelThreshold;
};

// 7: one structure of the definition unless the planet has one carrying the tag.
class bp_build_special : public build_rule {
public:
    bp_build_special(const SubSystemDef* def, const std::wstring* withTag) : definition(def), tag(withTag) {}
    bool evaluate(objHabitation* planet) override;
    uint32_t kind() const override { return 7; }
    void saveFields(SaveFileWriter& out) const override;
    const SubSystemDef* definition;
    const std::wstring* tag; // interned
};

// 8: removes a random structure when it is of one of the definitions.
class bp_remove_rand : public build_rule {
public:
    bool evaluate(objHabitation* planet) override;
    uint32_t kind() const override { return 8; }
    void saveFields(SaveFileWriter& out) const override;
    // Kept sorted, without repeats.
    void add(const SubSystemDef* definition);
    std::vector<const SubSystemDef*> definitions;
};

// 9: asks a server script function "bool f(Planet@)".
class bp_scripted : public build_rule {
public:
    explicit bp_scripted(AngelScript::asIScriptFunction* hook) : function(hook) {}
    bool evaluate(objHabitation* planet) override;
    uint32_t kind() const override { return 9; }
    void saveFields(SaveFileWriter& out) const override;
    AngelScript::asIScriptFunction* function; // held by its module; null when gone
};

// A named list of rules: evaluating runs them in order until one answers true.
class build_list : public build_priorities {
public:
    bool evaluate(objHabitation* planet) override;
    void save(SaveFileWriter& out) const override;
    std::vector<std::unique_ptr<build_rule>> rules;
};

// Reads one saved list (rule kinds above 9 are skipped); installed as the empire's build list reader.
build_list* readBuildList(SaveFileReader& in);

// Reads the named lists of a build queues file into the empire's build lists (a list replaces one of its name).
// Elements that name what the game does not have are dropped without a word; a script rule whose function is
// missing is logged once and left out.
void loadBuildQueues(irr::io::IXMLReader& xml, empire& owner, const char* reportFile = nullptr);
// Installs the reader of saved build lists.
void installBuildListReader();
