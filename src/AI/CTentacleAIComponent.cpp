// The tentacle's chain: laid from the start node along the straight line to the end node, segment after segment,
// grown at the data's speed and cut back when the end node comes nearer.
#include "AI/CTentacleAIComponent.h"

#include "Level/CLevel.h"
#include "Math/GeometryHelpers.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentTentacleAI.h"
#include "Render/CVeskSceneManager.h"
#include "Scene/NodeSearch.h"

#include "bkf/DebugOutput.h"

using vantor::core::quaternion;
using vantor::core::vector3df;

namespace {

// Segment models lie along their -y axis.
const vector3df kSegmentAxis(0.0f, -1.0f, 0.0f);

vector3df WorldPosition(const vantor::Ptr<vantor::scene::ISceneNode>& node) {
    node->updateAbsolutePositionTree(false);
    return node->getAbsolutePosition();
}

// Needed after moving, turning or scaling a segment whose end node is read next: that node's
// absolute position is stale until then.
void UpdateModel(const CGameObject& object) {
    if (const vantor::Ptr<vantor::scene::ISceneNode> node = object.GetSceneNode()) {
        node->updateAbsolutePositionTree(true);
    }
}

} // namespace

CTentacleAIComponent::~CTentacleAIComponent() {
    Stop();
}

const CComponentTentacleAI* CTentacleAIComponent::TentacleData() const {
    return ComponentDataCast<CComponentTentacleAI>(m_data);
}

void CTentacleAIComponent::CreateData(CDataStream* stream) {
    IComponent::CreateData(stream);
    if (CLevel* level = GetLevel()) {
        level->AddObjectPoolRef(kSegmentTemplate);
        level->AddObjectPoolRef(kBaseTemplate);
    }
}

CGameObject* CTentacleAIComponent::TakeSegment() {
    CLevel* level = GetLevel();
    CGameObject* segment = level != nullptr ? level->AcquireObject(kSegmentTemplate) : nullptr;
    if (segment == nullptr) {
        return nullptr;
    }
    if (const vantor::Ptr<vantor::scene::ISceneNode> node = segment->GetSceneNode()) {
        AddToSceneRoot(node);
    }
    // Update leaves the last segment of a chain with a partial y scale, so a reused one must be
    // put back to full size.
    segment->SetScale(vector3df(1.0f, 1.0f, 1.0f));
    // It joins the chain at once, so m_segments.size() already counts it when this returns;
    // Update's fraction relies on that.
    m_segments.push_back(segment->GetHandle());
    return segment;
}

vantor::Ptr<vantor::scene::ISceneNode> CTentacleAIComponent::SegmentEnd(const CGameObject& segment) const {
    const CComponentTentacleAI* data = TentacleData();
    return data != nullptr ? FindNodeByName(data->segmentEndNode.c_str(), segment.GetSceneNode().get()) : nullptr;
}

void CTentacleAIComponent::Start(const vantor::Ptr<vantor::scene::ISceneNode>& from,
                                 const vantor::Ptr<vantor::scene::ISceneNode>& to) {
    // The old tentacle goes first, even when a null node then keeps a new one from starting.
    Stop();
    if (!from || !to) {
        return;
    }
    m_startNode = from;
    m_endNode = to;
    const vector3df start = WorldPosition(from);
    const vector3df end = WorldPosition(to);
    m_reach = (end - start).getLength();
    m_grown = 0.0f;
    m_segmentLength = 0.0f;
    if (CGameObject* segment = TakeSegment()) {
        segment->SetPosition(start);
        UpdateModel(*segment);
        const CComponentTentacleAI* data = TentacleData();
        const vantor::Ptr<vantor::scene::ISceneNode> first =
            data != nullptr ? FindNodeByName(data->segmentStartNode.c_str(), segment->GetSceneNode().get()) : nullptr;
        const vantor::Ptr<vantor::scene::ISceneNode> last = SegmentEnd(*segment);
        // Measured at full scale, right after the model update; without the data record or either
        // node the length stays 0.
        if (first && last) {
            m_segmentLength = (last->getAbsolutePosition() - first->getAbsolutePosition()).getLength();
        }
        quaternion turn;
        QuaternionFromTo(turn, kSegmentAxis, end - start);
        segment->SetRotationQuat(turn);
    }
    if (m_segmentLength <= 0.0f) {
        // Without a length no further segment could ever be placed: the one laid stays as it is.
        bkf::Printf("[ai] tentacle %d: its segment model has no length between its named nodes", m_owner->GetId());
    }
    CLevel* level = GetLevel();
    if (CGameObject* base = level != nullptr ? level->AcquireObject(kBaseTemplate) : nullptr) {
        if (const vantor::Ptr<vantor::scene::ISceneNode> node = base->GetSceneNode()) {
            AddToSceneRoot(node);
        }
        base->SetPosition(start);
        m_base = base->GetHandle();
    }
}

// Runs from Init, Start and the destructor too, with or without a tentacle: the emptied list and
// blank handle leave a second call nothing to return. The null start node is what makes IsStarted
// false; m_grown, m_reach and m_segmentLength keep their last values.
void CTentacleAIComponent::Stop() {
    for (const ObjectHandle& handle : m_segments) {
        if (CGameObject* segment = handle.Get()) {
            segment->ReturnToPool();
        }
    }
    m_segments.clear();
    if (CGameObject* base = m_base.Get()) {
        base->ReturnToPool();
    }
    m_base = ObjectHandle{};
    m_startNode = nullptr;
    m_endNode = nullptr;
}

// Each segment goes to the end node of the one before, so the loop must move and turn it, update
// its model and only then read its end. Relies on Update having just refreshed the start node. A
// segment whose object is gone is skipped; one without an end node leaves the next at its own
// place.
void CTentacleAIComponent::LayChain(const quaternion& turn) {
    vector3df place = m_startNode->getAbsolutePosition();
    for (const ObjectHandle& handle : m_segments) {
        CGameObject* segment = handle.Get();
        if (segment == nullptr) {
            continue;
        }
        segment->SetPosition(place);
        segment->SetRotationQuat(turn);
        UpdateModel(*segment);
        if (const vantor::Ptr<vantor::scene::ISceneNode> end = SegmentEnd(*segment)) {
            place = end->getAbsolutePosition();
        }
    }
}

void CTentacleAIComponent::DropLastSegment() {
    if (CGameObject* segment = m_segments.back().Get()) {
        segment->ReturnToPool();
    }
    m_segments.pop_back();
}

void CTentacleAIComponent::Update(int elapsedMs) {
    if (!IsStarted()) {
        return;
    }
    const vector3df start = WorldPosition(m_startNode);
    const vector3df end = WorldPosition(m_endNode);
    if (CGameObject* base = m_base.Get()) {
        base->SetPosition(start);
    }
    m_reach = (end - start).getLength();
    quaternion turn;
    QuaternionFromTo(turn, kSegmentAxis, end - start);
    // The existing chain is laid along the new line before it grows, since new segments continue
    // from the last one's end.
    LayChain(turn);
    const CComponentTentacleAI* data = TentacleData();
    const double speed = data != nullptr ? static_cast<double>(data->growthSpeed) : 0.0;
    // Milliseconds times units per second times 0.001: 50 ms at speed 4 add 0.2.
    m_grown = static_cast<float>(static_cast<double>(m_grown) + elapsedMs * speed * 0.001);
    if (m_grown > m_reach) {
        m_grown = m_reach;
        // Drops segments that start at or beyond the grown length, but never the first. With
        // length 2, four segments and a reach of 5, 3 x 2 = 6 drops one and 2 x 2 = 4 stops. At a
        // reach of 4 the equality drops one more, so the last is full rather than scaled to 0.
        while (m_segments.size() > 1 && static_cast<float>(m_segments.size() - 1) * m_segmentLength >= m_grown) {
            DropLastSegment();
        }
    }
    if (m_segmentLength <= 0.0f || m_segments.empty()) {
        return;
    }
    // How many segment lengths the last segment has to cover. Grown 5 with length 2 and one
    // segment gives 2.5, then 1.5 and 0.5 as two more join.
    const auto lastFraction = [&] {
        return (m_grown - static_cast<float>(m_segments.size() - 1) * m_segmentLength) / m_segmentLength;
    };
    float fraction = lastFraction();
    while (fraction > 1.0f) {
        CGameObject* last = m_segments.back().Get();
        if (last == nullptr) {
            break;
        }
        // It still has last frame's partial scale; it must be full and updated before its end can
        // place the next one.
        last->SetScale(vector3df(1.0f, 1.0f, 1.0f));
        UpdateModel(*last);
        const vantor::Ptr<vantor::scene::ISceneNode> lastEnd = SegmentEnd(*last);
        CGameObject* next = TakeSegment();
        if (next == nullptr) {
            // The pool ran dry: the tentacle grows no further segments.
            break;
        }
        next->SetPosition(lastEnd ? lastEnd->getAbsolutePosition() : last->GetPosition());
        next->SetRotationQuat(turn);
        fraction = lastFraction();
    }
    // The y scale stretches along the segment axis. If the pool ran dry the fraction is still
    // above 1 and the last segment covers the rest; the next update tries the pool again.
    if (CGameObject* last = m_segments.back().Get()) {
        last->SetScale(vector3df(1.0f, fraction, 1.0f));
    }
}
