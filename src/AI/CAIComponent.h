#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/IComponent.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <vector>

// The behaviour of component type id 78: the scripted orders of an NPC. Level and state-machine scripts
// queue orders (move, jump, turn, act, throw, crouch, teleport) with a command id of their choosing; at most
// 16 wait, a seventeenth is dropped. So far the behaviour keeps the queue; the soldier AI that carries the
// orders out and reports their ends comes with the NPCs. Every object and waypoint an order names is a
// handle.
class CAIComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 78;
    static constexpr size_t kQueueSize = 16;
    // The order kinds.
    enum EKind : int32_t {
        KIND_TAKE_COVER = 1,
        KIND_MACHINE_GUN = 3,
        KIND_MOVE_TO_OBJECT = 4,
        KIND_MOVE_TO_WAYPOINT = 5,
        KIND_MOVE_TARGETED_TO_WAYPOINT = 6,
        KIND_DO_ACTION = 7,
        KIND_THROW_OBJECT = 8,
        KIND_JUMP_TO_WAYPOINT = 9,
        KIND_CROUCH = 10,
        KIND_TURN_TO_WAYPOINT = 11,
        KIND_TELEPORT_TO_WAYPOINT = 12,
        KIND_TELEPORT_TO_TARGET = 13,
    };

    // One order and its operands (the kind says which it uses).
    struct SCommand {
        int32_t kind = 0;
        uint16_t id = 0;
        // The target, align or thrown object.
        ObjectHandle object;
        // The throw's target.
        ObjectHandle other;
        WaypointHandle waypoint;
        vantor::Ptr<vantor::scene::ISceneNode> node;
        // A row of the NPC's state set, -1 for none.
        int32_t stateRow = -1;
        bool flag = false;
    };

    explicit CAIComponent(CGameObject* owner) : IComponent(owner) {}

    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return kTypeId; }

    // Appends the order; false (and nothing queued) when 16 wait already.
    bool QueueCommand(const SCommand& command);
    // Empties the queue; forced, an order being carried out is dropped with the NPC's action.
    void CancelAllCommands(bool force);
    const std::vector<SCommand>& GetCommands() const { return m_commands; }
    // The command id of the order being carried out; -1 while none is.
    int32_t GetCurrentCommandId() const { return m_currentId; }

private:
    std::vector<SCommand> m_commands;
    int32_t m_currentId = -1;
};
