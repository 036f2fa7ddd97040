#include "tools/level/SampleBike.h"

#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentMesh.h"
#include "Physics/CPlayerBikeComponent.h"
#include "tools/bdae/MeshDatabase.h"
#include "tools/level/SampleLevel.h"
#include "tools/level/SamplePlayer.h"

namespace tools {

CComponentPlayerBikeComponent SampleBikeSeat() {
    CComponentPlayerBikeComponent seat;
    // Steer units a millisecond: the full steer in 0.6 s on the ground, twice as long in the air.
    seat.steerRateGround = 0.001f;
    seat.steerRateAir = 0.0005f;
    seat.turnRateGround = 0.05f;
    seat.turnRateAir = 0.03f;
    // 0.432 / 36 = 0.012 units a millisecond.
    seat.maxSpeed = 0.432f;
    // Units a millisecond lost each second in the air: about 20 units a second squared.
    seat.gravity = 0.02f;
    seat.tiltRate = 1.0f;
    seat.hardTurnThreshold = 50;
    seat.hardTurnSlowdown = 1.0f;
    seat.hardTurnMinSpeed = 0.004f;
    return seat;
}

void AddSampleBikeTemplates(CObjectLibraryWriter& library) {
    CComponentMesh model;
    model.fileName = kSampleBikeModelFile;
    // The bike is built in centimetres, as the ride's camera offsets are: the sample's metre world scales it.
    CComponentBase base;
    base.scale = {kSampleBikeScale, kSampleBikeScale, kSampleBikeScale};
    library.AddTemplate(CPlayerBikeComponent::kModelTemplate, "bike").Add(base, false).Add(model, true);
    library.AddTemplate(CPlayerBikeComponent::kBulletTemplate, "bike_shot").Add(SampleShotData(), true);
}

std::string WriteSampleBikeModel() {
    SMeshDatabaseSource scene;
    scene.upAxis = 2;
    SCameraSource lens{"bike_lens", 1.0f, 320.0f / 480.0f, 0.1f, 300.0f};
    lens.up = {0, 0, 1};
    lens.look = {0, 1, 0};
    scene.cameras.push_back(lens);
    const auto add = [&scene](const char* id, std::array<float, 3> position, int32_t parent) {
        SNodeSource node;
        node.id = id;
        node.position = position;
        node.parent = parent;
        scene.nodes.push_back(node);
        return static_cast<int32_t>(scene.nodes.size()) - 1;
    };
    const int32_t body = add("bike", {0.0f, 0.0f, 0.0f}, -1);
    const float eye = kSampleBikeEyeHeight / kSampleBikeScale;
    const int32_t camera = add("camera", {0.0f, 0.0f, eye}, body);
    scene.nodes[static_cast<size_t>(add("bike_lens", {0.0f, 0.0f, 0.0f}, camera))].camera = 0;
    add("muzzle_L", {-40.0f, 80.0f, eye - 30.0f}, body);
    add("muzzle_R", {40.0f, 80.0f, eye - 30.0f}, body);
    return WriteMeshDatabase(scene);
}

std::string WriteSampleBikeLevel() {
    return WriteSampleLevel(SampleLevelScript(false), nullptr, false, "sample_music", "sample_music", false,
                            "  SwitchToPlayerBike(0)\n", true);
}

} // namespace tools
