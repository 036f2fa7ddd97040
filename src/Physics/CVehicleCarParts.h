#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <array>
#include <vector>

class CComponentVehicleCar;

// The named nodes of a jeep-type vehicle's model: the gun's pivot and platform, the two seats, the gun support,
// the steering wheel, the four suspension arms with their dummies, and one node per wheel record. The vehicle is
// built for four wheels (front left, front right, rear left, rear right: the arms' order) and needs every node.
class CVehicleCarParts {
public:
    using NodePtr = vantor::Ptr<vantor::scene::ISceneNode>;

    enum ENode : int {
        NODE_WEAPON_PIVOT,
        NODE_PLATFORM_SHOOTER,
        NODE_SHOOTER,
        NODE_DRIVER,
        NODE_AFET_SUPPORT,
        NODE_STEERING_WHEEL,
        NODE_SUSPENSION_FRONT_LEFT,
        NODE_SUSPENSION_FRONT_RIGHT,
        NODE_SUSPENSION_REAR_LEFT,
        NODE_SUSPENSION_REAR_RIGHT,
        NODE_SUSPENSION_DUMMY_FRONT_LEFT,
        NODE_SUSPENSION_DUMMY_FRONT_RIGHT,
        NODE_SUSPENSION_DUMMY_REAR_LEFT,
        NODE_SUSPENSION_DUMMY_REAR_RIGHT,
        NODE_COUNT,
    };
    static constexpr std::array<const char*, NODE_COUNT> kNodeNames = {
        "dummy_weapon_pivot",
        "dummy_platform_shooter",
        "dummy_shooter",
        "dummy_driver",
        "dummy_afet_support",
        "steering_wheel",
        "suspension_front_left",
        "suspension_front_right",
        "suspension_rear_left",
        "suspension_rear_right",
        "dummy_suspension_front_left",
        "dummy_suspension_front_right",
        "dummy_suspension_rear_left",
        "dummy_suspension_rear_right",
    };
    static constexpr size_t kRequiredWheels = 4;
    // Model nodes whose names hold this are taken out of the scene graph when the vehicle is built.
    static constexpr const char* kHiddenMark = "HIDDEN_";

    // Takes every node marked hidden out of the model (nothing below a marked node is searched); their count.
    static int RemoveHiddenNodes(vantor::scene::ISceneNode* root);

    // Finds the named nodes and the wheel nodes (each wheel record's first name). Null when all are there and
    // the data has at least four wheels; else what is missing, for the refusal's log line.
    const char* Find(vantor::scene::ISceneNode* root, const CComponentVehicleCar& data);

    const NodePtr& Get(ENode node) const { return m_nodes[static_cast<size_t>(node)]; }
    // Where the named node stood in the model's frame (x right, y forward, z up) when it was found.
    const vantor::core::vector3df& GetModelPosition(ENode node) const {
        return m_modelPositions[static_cast<size_t>(node)];
    }
    const std::vector<NodePtr>& GetWheelNodes() const { return m_wheelNodes; }

private:
    std::array<NodePtr, NODE_COUNT> m_nodes{};
    std::array<vantor::core::vector3df, NODE_COUNT> m_modelPositions{};
    std::vector<NodePtr> m_wheelNodes;
};
