#pragma once

#include "Data/CDataStream.h"
#include "Events/IEventRecv.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponent.h"

#include <cstdint>
#include <functional>
#include <vector>

// A behaviour of any type id that records what the object calls on it. Its save state is one int;
// readExtra makes its LoadState read that many further bytes (a reader out of step with its block).
class TestComponent : public IComponent {
public:
    TestComponent(CGameObject* owner, int32_t typeId, bool paralyzable = true)
        : IComponent(owner), m_typeId(typeId), m_paralyzable(paralyzable) {}

    void Init() override { ++initCalls; }
    void Reset() override { ++resetCalls; }
    void Update(int elapsedMs) override { updatedMs += elapsedMs; }
    void OnMessage(int message, void* /*parameter*/) override {
        messages.push_back(message);
        if (onMessage) {
            onMessage(message);
        }
    }
    int32_t GetTypeId() const override { return m_typeId; }
    void OnSceneNodeLoaded() override { ++nodeLoads; }
    void OnSceneNodeUnloaded() override { ++nodeUnloads; }
    void OnCollisionBegin(CGameObject* other) override {
        begins.push_back(other);
        if (onCollisionBegin) {
            onCollisionBegin();
        }
    }
    void OnCollisionEnd(CGameObject* other) override {
        ends.push_back(other);
        if (onCollisionEnd) {
            onCollisionEnd();
        }
    }
    bool HasNoSaveState() const override { return m_paralyzable; }
    void SaveState(CDataStream& stream) override { stream.WriteInt(state); }
    void LoadState(CDataStream& stream) override {
        state = stream.ReadInt();
        extraRead.clear();
        for (int i = 0; i < readExtra; ++i) {
            extraRead.push_back(static_cast<uint8_t>(stream.ReadByte()));
        }
    }

    int state = 0;
    int readExtra = 0;
    std::vector<uint8_t> extraRead; // what those further bytes were
    int initCalls = 0;
    int resetCalls = 0;
    int updatedMs = 0;
    int nodeLoads = 0;
    int nodeUnloads = 0;
    std::vector<int> messages;
    std::vector<CGameObject*> begins;
    std::vector<CGameObject*> ends;
    std::function<void(int)> onMessage;
    std::function<void()> onCollisionBegin;
    std::function<void()> onCollisionEnd;

private:
    int32_t m_typeId;
    bool m_paralyzable;
};

// A component that subscribes to event ids on its owner and records what reaches it.
class ListeningComponent : public TestComponent, public IEventRecv {
public:
    ListeningComponent(CGameObject* owner, int32_t typeId) : TestComponent(owner, typeId) {}

    void Subscribe(int32_t eventId) { m_owner->AddReceiver(eventId, this); }
    void Unsubscribe(int32_t eventId) { m_owner->RemoveReceiver(eventId, this); }
    void OnEvent(const EventRecord* event, EventManager* /*sender*/) override { events.push_back(event->GetId()); }

    std::vector<int32_t> events;
};
