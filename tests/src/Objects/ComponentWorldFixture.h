#pragma once

#include "AI/RegisterAIComponents.h"
#include "Anim/RegisterAnimationComponents.h"
#include "Data/CDataStream.h"
#include "Data/CGameFileSystem.h"
#include "Device/DeviceOptions.h"
#include "Events/GlobalEventManager.h"
#include "Events/IEventRecv.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentFactory.h"
#include "Objects/IComponent.h"
#include "Objects/Records/CComponentStateSet.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "Objects/RegisterObjectComponents.h"
#include "Objects/SScriptCommand.h"
#include "Physics/CPhysicsWorld.h"

#include "tests/bkf/FileStreamFixture.h"
#include "tests/support/QuietDevice.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <memory>
#include <string>
#include <vector>

namespace tests {

// An engine device whose file system is the game's, over the sandbox's bundle.
class BundleDevice : public QuietDevice {
public:
    explicit BundleDevice(bkf::Fs& fs) { m_fileSystem = new CGameFileSystem(fs); }
};

// A scene node with a box of its own.
class BoxNode : public vantor::scene::ISceneNode {
public:
    explicit BoxNode(const vantor::core::aabbox3df& box)
        : ISceneNode(0, vantor::core::vector3df(), vantor::core::quaternion(), vantor::core::vector3df(1, 1, 1)),
          m_box(box) {}
    const vantor::core::aabbox3df& getBoundingBox() const override { return m_box; }
    vantor::Ptr<vantor::scene::ISceneNode> clone() override {
        const vantor::Ptr<BoxNode> copy(new BoxNode(m_box));
        copy->cloneMembers(*this);
        return copy;
    }

private:
    vantor::core::aabbox3df m_box;
};

// Records the ids of the events that reach it.
class EventLog : public IEventRecv {
public:
    void OnEvent(const EventRecord* event, EventManager* /*sender*/) override {
        ids.push_back(event->GetId());
        records.emplace_back(reinterpret_cast<const char*>(event), event->GetSize());
    }
    template <class T> const T& As(size_t index) const { return *reinterpret_cast<const T*>(records[index].data()); }
    std::vector<int32_t> ids;
    std::vector<std::string> records;
};

// What components of the object model need around them, as in a running level: the global event
// manager, a level, the physics world with a level world, an engine device whose file system reads the
// sandbox's bundle, and the factories with every record and behaviour registered.
class ComponentWorldTest : public FileStreamTest {
protected:
    void SetUp() override {
        FileStreamTest::SetUp();
        m_device = vantor::Ptr<vantor::CDevice>(new BundleDevice(fs));
        SetEngineDevice(m_device);
        physics.CreateWorld();
        physics.SetGravity({0.0f, 0.0f, -9.8f});
        ClearComponentRegistrations();
        RegisterComponentRecords();
        RegisterObjectComponents();
        RegisterAnimationComponents();
        RegisterAIComponents();
    }
    void TearDown() override {
        objects.clear();
        physics.DestroyWorld();
        ClearComponentRegistrations();
        ResetGameThreadState();
        FileStreamTest::TearDown();
    }

    void WriteData(const std::string& name, const std::string& bytes) { sandbox.Write("Vesk3.app/" + name, bytes); }

    // A new object owned by the test with a node of the given box.
    CGameObject& MakeObject(int32_t templateId = 1,
                            const vantor::core::aabbox3df& box = {{-1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 2.0f}}) {
        objects.push_back(std::make_unique<CGameObject>(templateId));
        CGameObject& object = *objects.back();
        object.AttachSceneNode(vantor::Ptr<vantor::scene::ISceneNode>(new BoxNode(box)));
        return object;
    }
    // Hands an object made by MakeObject over to the level as its player: the level owns it from then on.
    void MakePlayer(CGameObject& object) {
        for (std::unique_ptr<CGameObject>& owned : objects) {
            if (owned.get() == &object) {
                level.SetPlayer(std::move(owned));
            }
        }
    }
    // Makes the behaviour of the type id with the record (kept by the test) and adds it.
    template <class T = IComponent> T* AddComponent(CGameObject& object, int32_t typeId, IComponentData* record) {
        IComponent* component = CreateComponent(static_cast<uint32_t>(typeId), &object, record);
        if (component == nullptr) {
            return nullptr;
        }
        component->CreateData(nullptr);
        object.AddComponent(component);
        return static_cast<T*>(component);
    }
    template <class R> R& Keep(const R& record) {
        records.push_back(std::make_unique<R>(record));
        return static_cast<R&>(*records.back());
    }
    // Applies the queued subscriptions of the object and the global manager, so events reach the object.
    void Subscribe(CGameObject& object) {
        object.EventManager::Update();
        global.Update();
    }
    // A script command as message 18.
    static void Command(CGameObject& object, const char* name, std::vector<paramData> params = {}) {
        SScriptCommand command;
        command.name = name;
        command.params = std::move(params);
        object.SendMessage(SScriptCommand::kMessage, &command);
    }
    // A state table of named states; state i has id ids[i] and moves on to next[i] when its clip ends.
    static CComponentStateSet States(const std::vector<std::string>& names, const std::vector<int32_t>& ids = {},
                                     const std::vector<int32_t>& next = {}) {
        CComponentStateSet states;
        for (size_t i = 0; i < names.size(); ++i) {
            CContainerState state;
            state.name = names[i].c_str();
            state.index = i < ids.size() ? ids[i] : static_cast<int32_t>(i);
            state.nextState = i < next.size() ? next[i] : -1;
            state.repeatMin = 1;
            state.animations.resize(1);
            state.animations[0].clip = names[i].c_str();
            states.states.push_back(state);
        }
        return states;
    }

    DeviceOptions options;
    GlobalEventManager global;
    // The device lives until the level is gone (members go in the reverse of their order): the objects the level
    // owns (its player, its HUD objects) give their animation blocks back to the device's streaming manager.
    vantor::Ptr<vantor::CDevice> m_device;
    CLevel level;
    CPhysicsWorld physics;
    std::vector<std::unique_ptr<IComponentData>> records;
    std::vector<std::unique_ptr<CGameObject>> objects;
};

} // namespace tests
