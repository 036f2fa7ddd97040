/*
 * Hangs a video light on a scene node: the light follows the node's world matrix, is culled by a
 * volume derived from its type and radius, and goes to the driver when the node renders. The light
 * reads the matrix through a link pointer instead of a copy, so every constructor sets that link,
 * and the destructor must replace it if the light lives on. The volume is a cache, and
 * getBoundingBox renews it when the light's type has changed.
 */
#include "vantor/scene/CLightSceneNode.h"

#include "vantor/core/SMatrixBlockPool.h"
#include "vantor/io/IAttributes.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICullingDataConsumer.h"

#include <cfloat>
#include <new>

namespace vantor::scene {

namespace {

const core::vector3df kLightOrigin(0.0f, 0.0f, 0.0f);
const core::vector3df kLightUnitScale(1.0f, 1.0f, 1.0f);

} // namespace

CLightSceneNode::CLightSceneNode() : ISceneNode(-1, kLightOrigin, core::quaternion(), kLightUnitScale) {
    m_light = video::CLight::allocate(&m_transformLink);
    attachTransformToNode();
    updateLightVolume();
}

CLightSceneNode::CLightSceneNode(int32_t id, const core::vector3df& position, const video::SColorf& color, float radius)
    : ISceneNode(id, position, core::quaternion(), kLightUnitScale) {
    m_light = video::CLight::allocate(&m_transformLink);
    attachTransformToNode();
    m_light->setRadius(radius);
    m_light->setDiffuseColor(color);
    // Specular is 70 percent of the colour plus 0.3: a channel of 0.5 becomes 0.65, and black
    // still gives 0.3.
    m_light->setSpecularColor(
        video::SColorf(color.r * 0.7f + 0.3f, color.g * 0.7f + 0.3f, color.b * 0.7f + 0.3f, color.a * 0.7f + 0.3f));
    // Has to follow setRadius, because the volume is computed from the radius.
    updateLightVolume();
}

// The volume, the type it was made for and the culling kind are copied together, so nothing has to
// be recomputed. The light is cloned with a link of its own, which must then point to this node's
// matrix, not the source's.
CLightSceneNode::CLightSceneNode(const CLightSceneNode& source)
    : ISceneNode(-1, kLightOrigin, core::quaternion(), kLightUnitScale), m_cachedLightType(source.m_light->getType()),
      m_lightVolume(source.m_lightVolume), m_cullingKind(source.m_cullingKind) {
    m_light = video::CLight::clone(*source.m_light, &m_transformLink);
    attachTransformToNode();
    cloneMembers(source);
}

CLightSceneNode::~CLightSceneNode() {
    // More than one reference means a holder besides this node, and the linked matrix disappears
    // together with the node.
    if (m_light->getReferenceCount() > 1 && m_light->hasExternalTransform()) {
        // Someone still uses the light: it keeps the world transformation it had last.
        const core::matrix4* last = m_light->getTransform();
        m_light->adoptTransform(new (core::SMatrixBlockPool::take()) core::matrix4(last ? *last : core::matrix4()));
    }
}

void CLightSceneNode::attachTransformToNode() {
    // The light was made with the link, so it owns no matrix that would have to go back to the pool first. It
    // only reads the matrix.
    *m_transformLink = const_cast<core::matrix4*>(&getAbsoluteTransformation());
}

void CLightSceneNode::updateLightVolume() {
    const core::aabbox3df previous = m_lightVolume;
    switch (m_light->getType()) {
    case video::ELT_DIRECTIONAL:
        // A directional light has no place in the scene, so it gets a point-sized box and culling
        // is turned off.
        m_lightVolume = core::aabbox3df(kLightOrigin, kLightOrigin);
        setAutomaticCulling(nullptr, EAC_OFF);
        break;
    case video::ELT_POINT:
    case video::ELT_SPOT: {
        const float radius = m_light->getRadius();
        // Squaring FLT_MAX would overflow to infinity, so such a light is left unculled and its
        // volume keeps the earlier value.
        if (radius == FLT_MAX) {
            setAutomaticCulling(nullptr, EAC_OFF);
            break;
        }
        // Radius 4 gives half 8, a box from -8 to 8.
        const float half = radius * radius * 0.5f;
        m_lightVolume = core::aabbox3df(core::vector3df(-half, -half, -half), core::vector3df(half, half, half));
        setAutomaticCulling(nullptr, EAC_BOX);
        break;
    }
    default:
        break;
    }
    m_cachedLightType = m_light->getType();
    if (!(m_lightVolume == previous)) {
        // The cached world box was made from the old volume.
        setFlags(getFlags() | ESNF_BOX_STALE);
    }
}

const core::aabbox3df& CLightSceneNode::getBoundingBox() const {
    // The type can change on the light without the node being told, so it is compared at each
    // query.
    if (m_light->getType() != m_cachedLightType) {
        // The volume is a cache of the light's type; nodes are never constant objects.
        const_cast<CLightSceneNode*>(this)->updateLightVolume();
    }
    return m_lightVolume;
}

void CLightSceneNode::getCullingData(ICullingDataConsumer& consumer) {
    // Null data, because the whole node is one culling unit; the two methods below ignore their
    // data argument to match.
    consumer.consume(this, nullptr);
}

void CLightSceneNode::setAutomaticCulling(const void* /*cullingData*/, E_CULLING_TYPE type) {
    m_cullingKind = type;
}

E_CULLING_TYPE CLightSceneNode::getAutomaticCulling(const void* /*cullingData*/) const {
    return m_cullingKind;
}

bool CLightSceneNode::onRegisterSceneNodeInternal(const void* context) {
    if (CSceneManager* manager = getSceneManager()) {
        // Queued for the light pass; renderInternal later gives the light to the driver. Without a
        // manager nothing is queued, yet the result is still true.
        manager->getNodeRegisterer()->registerNodeForRendering(this, context, nullptr, nullptr, ESNRP_LIGHT, nullptr,
                                                               kNodeRenderingLayer);
    }
    return true;
}

void CLightSceneNode::renderInternal(void* /*renderData*/) {
    CSceneManager* manager = getSceneManager();
    if (manager != nullptr && manager->getVideoDriver() != nullptr) {
        manager->getVideoDriver()->addDynamicLight(m_light);
    }
}

void CLightSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const {
    ISceneNode::serializeAttributes(out, options);
    if (out == nullptr) {
        return;
    }
    // Comes after the base attributes; deserializeAttributes opens the same group at the same
    // point, so both must change together.
    out->openGroup("Light");
    m_light->serializeAttributes(out);
    out->closeGroup();
}

void CLightSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) {
    ISceneNode::deserializeAttributes(in, options);
    if (in == nullptr) {
        return;
    }
    in->openGroup("Light");
    // A type read here reaches the volume at the next getBoundingBox call.
    m_light->deserializeAttributes(in);
    in->closeGroup();
}

Ptr<ISceneNode> CLightSceneNode::clone() {
    return Ptr<ISceneNode>(new CLightSceneNode(*this));
}

} // namespace vantor::scene
