/*
 * Builds the sample biped's ragdoll by pairing two lists by index: the bones give names and
 * parents, and kBodies gives each body's size, mass and joint. One pass adds a body per pair and,
 * where the row has a joint kind, the joint that ties it to its parent. The biped's bone order and
 * the row order therefore have to stay in step.
 */
#include "tools/objects/SampleRagdollSettings.h"

#include "tools/bdae/SampleHumanoid.h"

#include <array>
#include <iterator>
#include <string>

namespace {

struct SBodyShape {
    const char* endBone;
    float radius;
    float mass;
    // Joint kind to the parent (0 for the root) and its limits.
    int32_t jointKind;
    // In the kind 1 rows the first two numbers run from low to high, as -2.2 to 0 at the knee, and
    // the third is 0.
    std::array<float, 3> limits;
};

// By bone, in the biped's bone order.
const SBodyShape kBodies[] = {
    {"Bip01 Spine", 0.15f, 15.0f, 0, {}},
    {"Bip01 Head", 0.16f, 20.0f, 2, {0.6f, 0.6f, 0.3f}},
    {"Bip01 HeadNub", 0.11f, 5.0f, 2, {0.4f, 0.4f, 0.6f}},
    {"Bip01 L Calf", 0.07f, 8.0f, 2, {0.8f, 0.5f, 0.2f}},
    {"Bip01 L Foot", 0.055f, 4.0f, 1, {-2.2f, 0.0f, 0.0f}},
    {"Bip01 L Toe0", 0.05f, 1.0f, 1, {-0.5f, 0.5f, 0.0f}},
    {"Bip01 R Calf", 0.07f, 8.0f, 2, {0.8f, 0.5f, 0.2f}},
    {"Bip01 R Foot", 0.055f, 4.0f, 1, {-2.2f, 0.0f, 0.0f}},
    {"Bip01 R Toe0", 0.05f, 1.0f, 1, {-0.5f, 0.5f, 0.0f}},
    {"Bip01 L Forearm", 0.05f, 3.0f, 2, {1.2f, 1.2f, 0.5f}},
    {"Bip01 L Hand", 0.045f, 2.0f, 1, {0.0f, 2.4f, 0.0f}},
    {"Bip01 R Forearm", 0.05f, 3.0f, 2, {1.2f, 1.2f, 0.5f}},
    {"Bip01 R Hand", 0.045f, 2.0f, 1, {0.0f, 2.4f, 0.0f}},
};

} // namespace

CComponentRagdollsSettings SampleBipedRagdollSettings() {
    const std::vector<tools::SHumanoidBone>& bones = tools::SampleBipedBones();
    CContainerSkeleton skeleton;
    skeleton.value = 1;
    // Stops at the end of the shorter list, so a bone without a row gets no body.
    for (size_t i = 0; i < bones.size() && i < std::size(kBodies); ++i) {
        const SBodyShape& shape = kBodies[i];
        const auto id = static_cast<int32_t>(i + 1);
        CContainerBodyPart body;
        body.id = id;
        // Shifted by one like the ids: bone index 0 becomes body 1, and a parent of -1 becomes 0.
        body.parent = bones[i].parent + 1;
        body.joint = shape.jointKind != 0 ? id : 0;
        body.bone = bones[i].name.c_str();
        body.endBone = shape.endBone;
        body.radius = shape.radius;
        body.mass = shape.mass;
        body.damageFactor = id == 3 ? 4.0f : 1.0f;
        body.mpDamageFactor = id == 3 ? 2.0f : 1.0f;
        body.hitPreference = 1.0f;
        skeleton.bodyParts.push_back(body);
        // Only the first row has kind 0, so a full set of 13 bodies comes with 12 joints.
        if (shape.jointKind != 0) {
            CContainerJoint joint;
            joint.id = id;
            joint.kind = shape.jointKind;
            joint.firstBody = body.parent;
            joint.secondBody = id;
            joint.limits = shape.limits;
            skeleton.joints.push_back(joint);
        }
    }
    CComponentRagdollsSettings settings;
    settings.skeletons.push_back(std::move(skeleton));
    settings.deaths = {{3, 2}, {5, -4}};
    return settings;
}
