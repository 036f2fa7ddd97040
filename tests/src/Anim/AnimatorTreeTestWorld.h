#pragma once

// Animated objects with an animator tree file, written at test time with a scene database whose node "root"
// moves from (0, 0, 0) at 0 ms to (10, 3, 20) at 1000 ms and turns about Z from none to 90 degrees.
#include "Anim/CAnimationComponent.h"

#include "tests/src/Anim/AnimatedObjectData.h"
#include "tests/src/Objects/ComponentWorldFixture.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tests {

// A node the animation's channels find by its UID, named as it.
class TreeTestNode : public vantor::scene::CEmptySceneNode {
public:
    explicit TreeTestNode(const char* uid) : CEmptySceneNode(0), m_uid(uid) { setName(uid); }
    const char* getUID() const override { return m_uid.c_str(); }

private:
    std::string m_uid;
};

// Clips "walk" 0 to 1000 ms and "still" 0 to 0 ms; with rotation, a track turning "root" about Z.
inline tools::SAnimationDescription RootAnimation(bool withRotation = true) {
    tools::SAnimationDescription animation;
    animation.wholeAnimation = {"all", 0, 1000};
    animation.clips = {{"walk", 0, 1000}, {"still", 0, 0}};
    tools::STrackDescription position;
    position.name = "root-position";
    position.target = "root";
    tools::SSamplerDescription sampler;
    sampler.channelType = 1;
    sampler.times = {0, 1000};
    sampler.components = 3;
    sampler.values = {0, 0, 0, 10, 3, 20};
    position.samplers.push_back(sampler);
    animation.tracks.push_back(position);
    if (withRotation) {
        tools::STrackDescription rotation;
        rotation.name = "root-rotation";
        rotation.target = "root";
        sampler.channelType = 5;
        sampler.components = 4;
        const float h = std::sqrt(0.5f);
        sampler.values = {0, 0, 0, 1, 0, 0, h, h};
        rotation.samplers.push_back(sampler);
        animation.tracks.push_back(rotation);
    }
    return animation;
}

class AnimatorTreeWorldTest : public ComponentWorldTest {
protected:
    // An object whose animation plays the root database through the tree file's text (none: one layer).
    CAnimationComponent& MakeAnimated(const std::string& treeText, bool withRotation = true,
                                      CComponentAnimated data = AnimatedData("")) {
        const std::string name = "tree" + std::to_string(++m_files);
        WriteData(name + ".bdae", tools::WriteAnimationDatabase(RootAnimation(withRotation)));
        data.animationFile = (name + ".bdae").c_str();
        if (!treeText.empty()) {
            WriteData(name + ".xml", treeText);
            data.treeFile = (name + ".xml").c_str();
        }
        object = &MakeObject();
        root = new TreeTestNode("root");
        object->GetSceneNode()->addChild(vantor::Ptr<vantor::scene::ISceneNode>(root));
        animation = AddComponent<CAnimationComponent>(*object, COMPONENT_ANIMATED, &Keep(data));
        object->Init(nullptr);
        return *animation;
    }
    int Clip(const char* name) const { return animation->FindClip(name); }

    CGameObject* object = nullptr;
    TreeTestNode* root = nullptr;
    CAnimationComponent* animation = nullptr;

private:
    int m_files = 0;
};

} // namespace tests
