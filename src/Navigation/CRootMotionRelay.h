#pragma once

#include "Objects/IComponent.h"

#include <cstdint>

// The root-motion listener that a navigation component registers with its owner's animation: it hands the
// animation's messages (2 with an SRootMotionInfo) to the component's OnRootMotion. It is a listener of its
// own because the owner's messages, which the component hears too, use 2 for another record.
template <class Navigation> class CRootMotionRelay : public IComponent {
public:
    explicit CRootMotionRelay(Navigation& navigation) : IComponent(navigation.GetOwner()), m_navigation(navigation) {}
    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return m_navigation.GetTypeId(); }
    void OnMessage(int message, void* parameter) override { m_navigation.OnRootMotion(message, parameter); }

private:
    Navigation& m_navigation;
};
