#pragma once

#include "vantor/scene/ISceneNode.h"

namespace vantor::collada {

// The scene node that puts one particle system into a scene database's scene graph. The particle families'
// nodes derive from it; animation reaches a system's parameters through getParameter, which binds emitter-
// parameter channels to the parameters' storage (the storage lives as long as the node).
class IParticleSystemSceneNode : public scene::ISceneNode {
public:
    IParticleSystemSceneNode()
        : ISceneNode(-1, core::vector3df(0.0f, 0.0f, 0.0f), core::quaternion(), core::vector3df(1.0f, 1.0f, 1.0f)) {}

    // The storage of the system's parameter of that name, or null when the system has no such parameter.
    virtual void* getParameter(const char* name) = 0;
};

} // namespace vantor::collada
