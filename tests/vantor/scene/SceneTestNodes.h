/*
 * Scene classes for tests that record what the engine asks of them. The node, the culler and the
 * manager append each call they note to public lists, which a test reads after driving the scene,
 * while the selector returns a preset answer. The manager still passes registrations on to the
 * engine, so a scene goes on working while it is watched.
 */
#pragma once

#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICullingDataConsumer.h"
#include "vantor/scene/ILODSelector.h"
#include "vantor/scene/ISceneNode.h"

#include <string>
#include <vector>

namespace vesk::test {

// A node with a settable local box that culls as a whole, and that notes its visibility changes and the
// registrations it receives.
class TestSceneNode : public vantor::scene::ISceneNode {
public:
    // Every node gets the id 7, so tests have to tell nodes apart by name or pointer.
    explicit TestSceneNode(const char* name, const vantor::core::vector3df& position = {0, 0, 0},
                           const vantor::core::quaternion& rotation = {},
                           const vantor::core::vector3df& scale = {1, 1, 1})
        : ISceneNode(7, position, rotation, scale) {
        setName(name);
    }

    const vantor::core::aabbox3df& getBoundingBox() const override { return box; }
    // The box is copied by hand because cloneMembers() is given only what the base class knows of.
    // The records start empty in the copy, and it reports to no shared list.
    vantor::Ptr<ISceneNode> clone() override {
        const vantor::Ptr<TestSceneNode> copy(new TestSceneNode(getName()));
        copy->cloneMembers(*this);
        copy->box = box;
        return copy;
    }
    // A single entry with null data stands for the whole node.
    void getCullingData(vantor::scene::ICullingDataConsumer& consumer) override { consumer.consume(this, nullptr); }
    bool onRegisterSceneNodeInternal(const void* /*context*/) override {
        ++registrations;
        if (registered != nullptr) {
            registered->push_back(this);
        }
        return true;
    }
    void onVisibilityChanged(bool visible) override { visibilityChanges.push_back(visible); }

    vantor::core::aabbox3df box{{-1, -1, -1}, {1, 1, 1}};
    int registrations = 0;
    // Not owned, and may be null. Several nodes can share one list, which then shows the order in
    // which they were registered.
    std::vector<ISceneNode*>* registered = nullptr;
    std::vector<bool> visibilityChanges;
};

inline vantor::Ptr<TestSceneNode> makeTestNode(const char* name, const vantor::core::vector3df& position = {0, 0, 0}) {
    return vantor::Ptr<TestSceneNode>(new TestSceneNode(name, position));
}

// The engine's culler, also noting every notification it receives.
class RecordingCuller : public vantor::scene::CSceneGraphCuller {
public:
    // Notes the parent's name and the node's, with "-" for a null parent: "changed - a" for a node
    // "a" without one. Like the other three notifications it only records and does not call the
    // base class.
    void onNodeChanged(vantor::scene::ISceneNode* parent, vantor::scene::ISceneNode* node) override {
        events.push_back(std::string("changed ") + (parent ? parent->getName() : "-") + " " + node->getName());
    }
    void onVisibilityChanged(vantor::scene::ISceneNode* node) override {
        events.push_back(std::string("visibility ") + node->getName());
    }
    void onActiveCameraChanged(vantor::scene::CSceneManager*) override { events.emplace_back("camera"); }
    void onSceneManagerJoined(vantor::scene::CSceneManager*, vantor::scene::ISceneNode* node) override {
        events.push_back(std::string("joined ") + node->getName());
    }

    std::vector<std::string> events;
};

// A scene manager that keeps the registrations filed with it.
class RecordingSceneManager : public vantor::scene::CSceneManager {
public:
    struct Registration {
        vantor::scene::ISceneNode* node;
        int32_t pass;
        int32_t sortKey;
    };

    RecordingSceneManager(vantor::video::IVideoDriver* driver, vantor::scene::ICuller* culler)
        : CSceneManager(driver, nullptr, culler) {}

    // The note is taken before the base class decides, so a registration it turns down is listed
    // too.
    bool registerNodeForRendering(vantor::scene::ISceneNode* node, const void* context,
                                  vantor::video::CMaterial* material, void* renderData, int32_t pass,
                                  const vantor::core::vector3df* point, int32_t sortKey) override {
        registrations.push_back({node, pass, sortKey});
        return CSceneManager::registerNodeForRendering(node, context, material, renderData, pass, point, sortKey);
    }

    std::vector<Registration> registrations;
};

// A selector of three levels that answers the level it is told and counts its calls.
class FixedLODSelector : public vantor::scene::ILODSelector {
public:
    // Ignores camera, box and distance, and does not check level against the count of three; the
    // test has to set a sensible one.
    uint32_t selectLevel(vantor::scene::ICameraSceneNode*, const vantor::core::aabbox3df&, uint32_t,
                         float) const override {
        ++calls;
        return level;
    }
    uint32_t getLevelCount() const override { return 3; }
    uint32_t getType() const override { return 0; }
    void write(vantor::io::IWriteFile&) const override {}

    uint32_t level = 0;
    // Mutable because selectLevel() is const and still has to count.
    mutable int calls = 0;
};

} // namespace vesk::test
