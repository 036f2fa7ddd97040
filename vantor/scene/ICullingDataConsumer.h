#pragma once

namespace vantor::scene {

class ISceneNode;

// Receives the parts of a node that culling is to consider: each (node, culling data) pair names one part, a
// node that culls as a whole hands itself once with null data.
class ICullingDataConsumer {
public:
    virtual ~ICullingDataConsumer() = default;
    virtual void consume(ISceneNode* node, const void* cullingData) = 0;
};

} // namespace vantor::scene
