#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/IComponent.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <vector>

class CComponentTentacleAI;

// The behaviour of component type id 66: a tentacle that grows from one scene node towards another. It is a
// chain of pooled segment objects (template 21) laid end to end along the line between the nodes, the last one
// stretched to the part of a segment that has grown, with a pooled base object (template 22) at the start node.
// Its user (a soldier fetching an object to throw) takes the tentacle's own object from a pool, starts it,
// waits until it is fully grown, and at the end stops it and hands the object back.
class CTentacleAIComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 66;
    static constexpr int32_t kSegmentTemplate = 21;
    static constexpr int32_t kBaseTemplate = 22;

    explicit CTentacleAIComponent(CGameObject* owner) : IComponent(owner) {}
    // The pooled objects go back to their pools.
    ~CTentacleAIComponent() override;

    // Own data or the template's; the segment and base pools gain a user.
    void CreateData(CDataStream* stream) override;
    void Init() override { Stop(); }
    // Grows (or shrinks towards a nearer end node) while started.
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }

    // Lays a new tentacle from one node towards the other, with one segment and nothing grown yet.
    void Start(const vantor::Ptr<vantor::scene::ISceneNode>& from, const vantor::Ptr<vantor::scene::ISceneNode>& to);
    // Every segment and the base object go back to their pools; the tentacle stops growing.
    void Stop();
    bool IsStarted() const { return m_startNode != nullptr; }
    bool IsFullyGrown() const { return IsStarted() && m_grown >= m_reach; }
    float GetGrown() const { return m_grown; }
    float GetReach() const { return m_reach; }
    float GetSegmentLength() const { return m_segmentLength; }
    size_t GetSegmentCount() const { return m_segments.size(); }
    CGameObject* GetSegment(size_t index) const {
        return index < m_segments.size() ? m_segments[index].Get() : nullptr;
    }
    CGameObject* GetBaseObject() const { return m_base.Get(); }

private:
    const CComponentTentacleAI* TentacleData() const;
    // A segment from its pool, its node under the scene root; null when the pool has none.
    CGameObject* TakeSegment();
    // The named end node of a segment's model (null without one).
    vantor::Ptr<vantor::scene::ISceneNode> SegmentEnd(const CGameObject& segment) const;
    void LayChain(const vantor::core::quaternion& turn);
    void DropLastSegment();

    vantor::Ptr<vantor::scene::ISceneNode> m_startNode;
    vantor::Ptr<vantor::scene::ISceneNode> m_endNode;
    // Distance between the two nodes, and how much of it has grown.
    float m_reach = 0.0f;
    float m_grown = 0.0f;
    // Length of one segment, measured between its model's two named nodes.
    float m_segmentLength = 0.0f;
    std::vector<ObjectHandle> m_segments;
    ObjectHandle m_base;
};
