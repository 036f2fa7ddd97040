/*
 * Fades a glow's children in and out by line of sight and scales the node with the fade and the
 * camera distance. Registration, which happens when the node passes culling, stores the test
 * result in m_visible and raises m_tested. The next onAnimate uses that result and clears
 * m_tested, so a step without a fresh test counts as unseen.
 */
#include "Render/CCoronaSceneNode.h"

#include "Render/ISceneFrameHost.h"

#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/scene/ICullingDataConsumer.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

constexpr float kBoxHalfSize = 0.01f;

// The active camera of the node's scene, or null.
vantor::scene::ICameraSceneNode* ActiveCamera(const vantor::scene::ISceneNode& node) {
    vantor::scene::CSceneManager* manager = node.getSceneManager();
    return manager != nullptr ? manager->getActiveCamera().get() : nullptr;
}

} // namespace

// The scale at construction becomes the base from which later scales are computed.
CCoronaSceneNode::CCoronaSceneNode(const vantor::collada::CColladaDatabase& database,
                                   const vantor::collada::TResRef<vantor::collada::SNode>& record)
    : CColladaSceneNode(database, record), m_baseScale(getScale()) {
    setAutomaticCulling(nullptr, vantor::scene::EAC_FRUSTUM_BOX);
}

const vantor::core::aabbox3df& CCoronaSceneNode::getTransformedBoundingBox() {
    if ((getFlags() & vantor::scene::ESNF_BOX_STALE) != 0) {
        setFlags(getFlags() & ~vantor::scene::ESNF_BOX_STALE);
        // The box is built around the world position alone, so the changing fade scale does not
        // alter culling.
        const vector3df position = getAbsolutePosition();
        const vector3df half(kBoxHalfSize, kBoxHalfSize, kBoxHalfSize);
        storeTransformedBoundingBox(vantor::core::aabbox3df(position - half, position + half));
    }
    // The flag is clear: the base answers the stored box.
    return ISceneNode::getTransformedBoundingBox();
}

void CCoronaSceneNode::getCullingData(vantor::scene::ICullingDataConsumer& consumer) {
    consumer.consume(this, nullptr);
}

bool CCoronaSceneNode::onRegisterSceneNodeInternal(const void* /*context*/) {
    if (vantor::scene::ICameraSceneNode* camera = ActiveCamera(*this)) {
        const vector3df from = camera->getAbsolutePosition();
        const vector3df to = getAbsolutePosition();
        // Without a running level nothing tells the line is free: the corona counts as hidden.
        ISceneFrameHost* host = GetSceneFrameHost();
        // Without an active camera this line is not reached and m_occluded keeps its last value.
        m_occluded = host == nullptr || host->IsLineOfSightBlocked(from, to);
    }
    m_visible = ISceneNode::isVisible(nullptr) && !m_occluded;
    m_tested = true;
    return true;
}

void CCoronaSceneNode::onAnimate(float elapsedMs) {
    CColladaSceneNode::onAnimate(elapsedMs);
    bool seen = false;
    // Using up the flag makes each test count for one animation step only.
    if (m_tested) {
        seen = m_visible;
        m_tested = false;
    } else {
        // Culled this frame: no test ran.
        m_visible = false;
    }
    if (seen) {
        m_fade = static_cast<int32_t>(static_cast<float>(m_fade) + elapsedMs);
        m_fade = std::min(m_fade, kFullFade);
    } else {
        // Fading out runs four times as fast: a 10 ms step adds 10 when seen and takes away 40
        // when not.
        m_fade = static_cast<int32_t>(static_cast<float>(m_fade) - 4.0f * elapsedMs);
        m_fade = std::max(m_fade, 0);
    }
    const bool shown = m_fade > 0;
    // Only the children are switched. The node's own visibility feeds the test in
    // onRegisterSceneNodeInternal, so hiding the node itself would keep the corona from coming
    // back.
    for (vantor::scene::ISceneNode* child = getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        child->setVisible(shown);
    }
    if (!shown) {
        return;
    }
    vantor::scene::ICameraSceneNode* camera = ActiveCamera(*this);
    if (camera == nullptr) {
        m_occluded = true;
        return;
    }
    const float distance = getAbsolutePosition().getDistanceFrom(camera->getAbsolutePosition());
    // Starts from the base scale so that factors do not pile up over frames. With the default
    // distances, a fade of 100 and a camera 40 away give 0.5 * 1.6 = 0.8 of the base.
    setScale(m_baseScale * (static_cast<float>(m_fade) / static_cast<float>(kFullFade) * getSizeFactor(distance)));
}

vantor::Ptr<vantor::scene::ISceneNode> CCoronaSceneNode::clone() {
    const vantor::Ptr<CCoronaSceneNode> copy(new CCoronaSceneNode(getDatabase(), getNodeRecord()));
    copy->cloneMembers(*this);
    // Taken from the source's base, since its current scale may be a faded one. The fade state is
    // not copied here, so the copy starts fully faded in.
    copy->m_baseScale = m_baseScale;
    copy->m_minScale = m_minScale;
    copy->m_minDistance = m_minDistance;
    copy->m_maxDistance = m_maxDistance;
    return copy;
}

float CCoronaSceneNode::getSizeFactor(float cameraDistance) const {
    // With the defaults 25, 50 and 0.5, a distance of 10 gives 0.4 and is raised to 0.5, while 80
    // is capped at 50 and gives 2.
    const float factor = m_minDistance > 0.0f ? std::min(cameraDistance, m_maxDistance) / m_minDistance : 1.0f;
    return std::max(factor, m_minScale);
}
