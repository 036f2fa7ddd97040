#pragma once

namespace vantor::scene {

// What the scene draws: a scene node registers its draws with the scene manager and later draws them.
// render and onRegisterSceneNode are the entry points; a node can route both to a render delegate,
// which does the work in renderInternal and onRegisterSceneNodeInternal.
class IRenderable {
public:
    IRenderable() = default;
    IRenderable(const IRenderable&) = default;
    IRenderable& operator=(const IRenderable&) = default;
    virtual ~IRenderable() = default;

    // Draws; the render data is the value the object registered with.
    virtual void renderInternal(void* renderData) = 0;
    virtual void render(void* renderData) = 0;
    // Registers the draws; false keeps a registration walk out of the object's children.
    virtual bool onRegisterSceneNodeInternal(const void* context) = 0;
    virtual bool onRegisterSceneNode(const void* context) = 0;
};

} // namespace vantor::scene
