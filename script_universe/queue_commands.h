// The players' commands on construction queues, queue settings, governors and colonisation marks: one record per
// kind, submitted by the natives and the action list, carried to the host as messages 118 (queue settings), 117
// (construction; its sub-code 5, the cleared queue, is universe's own record) and 136 sub-code 1 (a colonisation
// mark).
#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "app/player_commands.h"

class generic_object;

// Message 118: id, the object (compact UID), sub-code, then the fields.
enum QueueSettingCode : uint8_t {
    qsUseGovernor = 1,  // 1 bit
    qsMove = 2,         // compressed from, compressed to
    qsRemove = 3,       // compressed index
    qsGovernorType = 4, // text
    qsRepeat = 5,       // 1 bit
    qsRally = 6,        // the rally object (0 for none)
    qsPause = 7,        // 1 bit
};

// Message 117: id, the object's UID as 32 bits, sub-code, then the fields.
enum ConstructionCode : uint8_t {
    ccBuildStructure = 1,   // 32-bit definition ID, 16-bit count
    ccRebuildStructure = 2, // 32-bit structure index
    ccRemoveStructure = 3,  // 32-bit structure index
    ccShips = 4,            // text design name, 16-bit count, 1 bit batch
    ccClearQueue = 5,       // nothing (universe's `ClearQueueCommand`)
};

// Message 136 from a client: id, sub-code, then the sub-code's fields.
enum PlanetToggleCode : uint8_t {
    planetToggleColonize = 1, // the planet's UID as 32 bits, 1 bit: the sender's colonisation mark
};

// No request queues more items than this, whatever count it names.
constexpr unsigned maxRequestedItems = 512;

// A command on one object of the sender's empire (messages 118 and 117), named by its UID. The host applies it only when the object
// exists and the sender owns it. It is carried out under the object's lock (a system's own lock for a system), with
// a reference held; false when the object is gone or the change was refused.
class QueueCommand : public PlayerCommand {
public:
    explicit QueueCommand(uint32_t objectUID) : object(objectUID) {}
    bool senderMay(const empire& sender) const final;
    bool apply() const final;

    uint32_t object;

protected:
    // The change on the object, its lock held.
    virtual bool change(generic_object& target) const = 0;
};

// 118 sub-codes 1 and 4: whether a planet uses its governor, and which.
class UseGovernorCommand final : public QueueCommand {
public:
    static const CommandKind kind_;
    UseGovernorCommand(uint32_t planet, bool use) : QueueCommand(planet), on(use) {}
    const CommandKind& kind() const override { return kind_; }
    void write(BitStream& out) const override;
    void predict() const override { apply(); }

    bool on;

private:
    bool change(generic_object& target) const override;
};

class GovernorTypeCommand final : public QueueCommand {
public:
    static const CommandKind kind_;
    GovernorTypeCommand(uint32_t planet, std::wstring named) : QueueCommand(planet), type(std::move(named)) {}
    const CommandKind& kind() const override { return kind_; }
    void write(BitStream& out) const override;
    void predict() const override { apply(); }

    std::wstring type; // at most 255 units travel

private:
    bool change(generic_object& target) const override;
};

// 118 sub-codes 2 and 3: an item of the construction queue moved to another place, or removed (what was paid
// comes back as the queue's refund rule says). An index past the end changes nothing.
class MoveQueueItemCommand final : public QueueCommand {
public:
    static const CommandKind kind_;
    MoveQueueItemCommand(uint32_t target, uint32_t at, uint32_t place) : QueueCommand(target), from(at), to(place) {}
    const CommandKind& kind() const override { return kind_; }
    void write(BitStream& out) const override;
    void predict() const override { apply(); }

    uint32_t from, to;

private:
    bool change(generic_object& target) const override;
};

class RemoveQueueItemCommand final : public QueueCommand {
public:
    static const CommandKind kind_;
    RemoveQueueItemCommand(uint32_t target, uint32_t at) : QueueCommand(target), index(at) {}
    const CommandKind& kind() const override { return kind_; }
    void write(BitStream& out) const override;
    void predict() const override { apply(); }

    uint32_t index;

private:
    bool change(generic_object& target) const override;
};

// 118 sub-codes 5 and 7: the queue's repeat or pause flag.
class QueueFlagCommand final : public QueueCommand {
public:
    static const CommandKind repeatKind, pauseKind;
    // `code` is `qsRepeat` or `qsPause`.
    QueueFlagCommand(uint32_t target, QueueSettingCode flag, bool set) : QueueCommand(target), code(flag), on(set) {}
    const CommandKind& kind() const override { return code == qsRepeat ? repeatKind : pauseKind; }
    void write(BitStream& out) const override;
    void predict() const override { apply(); }

    QueueSettingCode code;
    bool on;

private:
    bool change(generic_object& target) const override;
};

// 118 sub-code 6: the object's rally point, any object that exists (0 clears it).
class RallyPointCommand final : public QueueCommand {
public:
    static const CommandKind kind_;
    RallyPointCommand(uint32_t target, uint32_t point) : QueueCommand(target), rally(point) {}
    const CommandKind& kind() const override { return kind_; }
    void write(BitStream& out) const override;
    void predict() const override { apply(); }

    uint32_t rally;

private:
    bool change(generic_object& target) const override;
};

// 117 sub-code 1: structures of a definition queued on a planet, never more than its free slots nor the cap. A
// client shows one placeholder per structure until the host's queue arrives.
class BuildStructuresCommand final : public QueueCommand {
public:
    static const CommandKind kind_;
    // The count is capped here: it travels as 16 bits and must not be cut to its low bits.
    BuildStructuresCommand(uint32_t planet, uint32_t definitionID, unsigned structures);
    const CommandKind& kind() const override { return kind_; }
    void write(BitStream& out) const override;
    void predict() const override;

    uint32_t definition;
    uint16_t count;

private:
    bool change(generic_object& target) const override;
};

// 117 sub-codes 2 and 3: a planet's structure queued for repair, or removed. An index past the structures changes
// nothing. A client shows the repair as a placeholder and drops a removed structure from its replica at once.
class StructureCommand final : public QueueCommand {
public:
    static const CommandKind rebuildKind, removeKind;
    // `code` is `ccRebuildStructure` or `ccRemoveStructure`.
    StructureCommand(uint32_t planet, ConstructionCode change, uint32_t structure)
        : QueueCommand(planet), code(change), index(structure)
    {
    }
    const CommandKind& kind() const override { return code == ccRebuildStructure ? rebuildKind : removeKind; }
    void write(BitStream& out) const override;
    void predict() const override;

    ConstructionCode code;
    uint32_t index;

private:
    bool change(generic_object& target) const override;
};

// 117 sub-code 4: ships of the owner's design of that name (on the host the sender's, as the sender owns the
// object): one item for all of them in a batch, else one item per ship. A client shows placeholders meanwhile.
class BuildShipsCommand final : public QueueCommand {
public:
    static const CommandKind kind_;
    // The count is capped here, as for structures.
    BuildShipsCommand(uint32_t yard, std::wstring designName, unsigned ships, bool oneItem);
    const CommandKind& kind() const override { return kind_; }
    void write(BitStream& out) const override;
    void predict() const override;

    std::wstring design;
    uint16_t count;
    bool batch;

private:
    bool change(generic_object& target) const override;
};

// 136 sub-code 1: an empire's colonisation mark on a planet of any owner (marks are about taking it). The message
// names no empire: on the host the mark is always the sender's own.
class ColonizeMarkCommand final : public PlayerCommand {
public:
    static const CommandKind kind_;
    ColonizeMarkCommand(empire& owner, uint32_t planetUID, bool mark) : marker(&owner), planet(planetUID), on(mark) {}
    const CommandKind& kind() const override { return kind_; }
    void write(BitStream& out) const override;
    bool senderMay(const empire& sender) const override { return &sender == marker; }
    // Under the empire's colonisation lock; false when the planet is gone or is no planet.
    bool apply() const override;
    void predict() const override { apply(); }

    empire* marker;
    uint32_t planet;
    bool on;
};

// The kinds above and the host's readers of messages 117, 118 and 136 sub-code 1, registered by the library's
// registration (tests that play a host without it call it themselves; again changes nothing).
void registerQueueCommands();
