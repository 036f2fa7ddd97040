/*
 * Looks up the rig's bones by name and keeps them; binding a null root clears every entry, so the
 * set then counts as incomplete.
 */
#include "AI/BipedBones.h"

#include <algorithm>

void BipedBones::Bind(const vantor::Ptr<vantor::scene::ISceneNode>& root) {
    for (int i = 0; i < kCount; ++i) {
        nodes[i] = root ? root->getSceneNodeFromName(kNames[i]) : nullptr;
    }
}

void BipedBones::Unbind() {
    for (auto& node : nodes) {
        node = nullptr;
    }
}

bool BipedBones::IsComplete() const {
    return std::all_of(nodes.begin(), nodes.end(), [](const auto& node) { return static_cast<bool>(node); });
}
