#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/scene/ISceneNode.h"

#include <array>

// The six bones of a "Bip01" skeleton that the aim rigs turn, looked up by name under the owner's scene node
// once and kept until that node goes (or reloads): aiming every frame never searches the tree.
struct BipedBones {
    enum EBone : int { ROOT = 0, SPINE = 1, SPINE1 = 2, NECK = 3, L_CLAVICLE = 4, R_CLAVICLE = 5 };
    static constexpr int kCount = 6;
    static constexpr const char* kNames[kCount] = {"Bip01",     "Bip01_Spine",      "Bip01_Spine1",
                                                   "Bip01_Neck", "Bip01_L_Clavicle", "Bip01_R_Clavicle"};

    // Finds each bone below root (a missing one stays null).
    void Bind(const vantor::Ptr<vantor::scene::ISceneNode>& root);
    void Unbind();
    // All six were found: a skeleton missing one cannot be bent.
    bool IsComplete() const;
    const vantor::Ptr<vantor::scene::ISceneNode>& operator[](int index) const { return nodes[index]; }

    std::array<vantor::Ptr<vantor::scene::ISceneNode>, kCount> nodes;
};
