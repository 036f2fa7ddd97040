/*
 * Draws a beam from the node to a target, either as a flat quad turned towards the camera or as a
 * loaded mesh stretched along its Y axis; the constructor picks the mode by whether a mesh file is
 * named. For the quad, onAnimate scrolls the texture and UpdateQuad works out the end and side
 * offsets, which renderInternal turns into vertices. For the mesh, AimMesh scales and turns the
 * node after the base animation, and renderInternal only hands its materials a clip plane through
 * the target.
 */
#include "Render/CLaserBeamSceneNode.h"

#include "Math/GeometryHelpers.h"
#include "Render/ColladaScene.h"
#include "Render/CVeskSceneManager.h"
#include "Scene/NodeSearch.h"

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CColladaSceneNode.h"
#include "vantor/core/QuaternionFromMatrix.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/E_SHADER_PARAMETER_VALUE_TYPE.h"
#include "vantor/video/ITexture.h"

#include <cmath>

using vantor::core::vector3df;

namespace {

// Texture coordinates of the four corners: without scrolling the left half of the texture with v along the beam;
// with scrolling u along the beam over five repeats.
std::vector<SClientVertex> LaserVertices(bool scrolling) {
    // Corners 0 and 1 lie at the start of the beam, 2 and 3 at its end. onAnimate and
    // renderInternal fill the same four corners and must keep this order.
    if (scrolling) {
        return {SClientVertex{{}, 1, 1}, SClientVertex{{}, 1, 0}, SClientVertex{{}, 6, 0}, SClientVertex{{}, 6, 1}};
    }
    return {SClientVertex{{}, 0.5f, 0}, SClientVertex{{}, 0, 0}, SClientVertex{{}, 0, 1}, SClientVertex{{}, 0.5f, 1}};
}

// The scene root a parentless beam goes under: the game scene manager's global root.
vantor::Ptr<vantor::scene::ISceneNode> DefaultParent(const vantor::Ptr<vantor::scene::ISceneNode>& parent) {
    if (parent) {
        return parent;
    }
    return vantor::Ptr<vantor::scene::ISceneNode>(GetGlobalRootNode());
}

} // namespace

CLaserBeamSceneNode::CLaserBeamSceneNode(const vantor::Ptr<vantor::scene::ISceneNode>& parent, bool scrolling,
                                         const std::string& meshFile, const std::string& effectFile,
                                         const std::string& effectName)
    : CClientGeometrySceneNode(DefaultParent(parent), LaserVertices(scrolling), {0, 2, 1, 0, 3, 2}),
      m_textureParameter(vantor::video::CMaterialRenderer::kNoParameter), m_scrolling(scrolling) {
    if (!meshFile.empty()) {
        // Set before loading, so a file that gives no scene does not fall back to the quad.
        m_meshMode = true;
        if (const vantor::Ptr<vantor::scene::ISceneNode> tree = ConstructColladaScene(meshFile.c_str(), true, false)) {
            const vantor::core::aabbox3df& box = tree->getBoundingBox();
            // The Y extent is taken before AimMesh ever scales the node; it is the length that
            // later stretches are measured against.
            m_meshLength = box.isEmpty() ? 0.0f : std::fabs(box.MaxEdge.Y - box.MinEdge.Y);
            m_meshNode = FindNodeByType(tree.get(), vantor::collada::ESNT_COLLADA_MESH).get();
            addChild(tree);
        }
        return;
    }
    vantor::video::IVideoDriver* driver = GetEngineDriver();
    if (driver == nullptr) {
        return;
    }
    const vantor::collada::CColladaDatabase database(effectFile.c_str());
    if (const vantor::Ptr<vantor::video::CMaterialRenderer> renderer =
            database.constructEffect(driver, effectName.c_str())) {
        m_material = vantor::video::CMaterial::allocate(renderer, "");
        // Looked up once here. Without an effect the parameter stays kNoParameter, and SetTexture
        // then does nothing.
        m_textureParameter = renderer->getParameterID("Texture0");
    }
}

void CLaserBeamSceneNode::SetTexture(vantor::video::ITexture* texture) {
    if (m_textureParameter == vantor::video::CMaterialRenderer::kNoParameter || !m_material) {
        return;
    }
    m_material->setParameterTexture(m_textureParameter, 0, texture);
    // The width sets the scroll period; a null texture keeps the previous one.
    if (texture != nullptr) {
        m_scrollPeriod = static_cast<float>(texture->getWidth());
    }
}

void CLaserBeamSceneNode::SetTarget(const vector3df& target) {
    m_target = target;
    m_hasTarget = true;
}

void CLaserBeamSceneNode::onAnimate(float elapsedMs) {
    if (!m_meshMode && m_scrolling && m_scrollPeriod > 0.0f) {
        // The coordinates follow from the passed value alone, with nothing accumulated. With a
        // width of 256 and a value of 320, t is 1.25, u0 is 0.75 and u1 is 5.75. At 0 they are 1
        // and 6, as the vertices were built.
        const float t = elapsedMs / m_scrollPeriod;
        const float u0 = 1.0f - (t - std::floor(t));
        const float u1 = u0 + 5.0f;
        const float us[4] = {u0, u0, u1, u1};
        for (int i = 0; i < 4; ++i) {
            m_vertices[i].u = us[i];
        }
    }
    if (!m_meshMode) {
        UpdateQuad();
    }
    ISceneNode::onAnimate(elapsedMs);
    if (m_meshMode) {
        AimMesh();
    }
}

void CLaserBeamSceneNode::UpdateQuad() {
    vantor::scene::CSceneManager* manager = getSceneManager();
    const vantor::Ptr<vantor::scene::ICameraSceneNode> camera = manager != nullptr ? manager->getActiveCamera() : nullptr;
    // Without a target or an active camera the last corners and box stay in use.
    if (!m_hasTarget || !camera) {
        return;
    }
    // The node's transformation taken as rigid: its transpose turns world directions into the node's space.
    const vantor::core::matrix4& world = getAbsoluteTransformation();
    const vantor::core::matrix4 inverseRotation = world.getTransposed();
    const vector3df origin = world.getTranslation();
    m_endPoint = inverseRotation.rotateVect(m_target - origin);
    // Points from the camera to the start of the beam, in the node's space.
    const vector3df view = UnitOrZero(-inverseRotation.rotateVect(camera->getAbsolutePosition() - origin));
    // The cross product is at right angles to both the line of sight and the beam, so the quad
    // shows its width to the camera. With a view of (0, 0, 1) and an end of (0, 10, 0) the side is
    // (-1, 0, 0). A beam lying exactly along the line of sight gives a zero product and so no side
    // direction.
    m_sideDirection = UnitOrZero(view.crossProduct(m_endPoint));
    m_sideOffset = m_sideDirection * m_halfWidth;
    // The origin is the start of the beam, midway between the first two corners, so starting there
    // does not enlarge the box.
    vantor::core::aabbox3df box(vector3df(0, 0, 0), vector3df(0, 0, 0));
    for (const vector3df& corner :
         {m_sideOffset, -m_sideOffset, m_endPoint - m_sideOffset, m_endPoint + m_sideOffset}) {
        box.addInternalPoint(corner);
    }
    setBoundingBox(box);
}

void CLaserBeamSceneNode::AimMesh() {
    vantor::scene::ISceneNode* parent = getParent();
    if (!m_hasTarget || parent == nullptr || m_meshNode == nullptr) {
        return;
    }
    const vantor::core::matrix4& parentWorld = parent->getAbsoluteTransformation();
    const vector3df start = parentWorld.getTranslation() + getPosition();
    const vector3df beam = m_target - start;
    const float length = beam.getLength();
    // A beam shorter than the mesh, or a mesh of no length, keeps the last stretch and turn.
    if (m_meshLength <= 0.0f || length / m_meshLength < 1.0f) {
        return;
    }
    // A mesh 2 long and a beam 5 long give a Y scale of 2.5; the thickness stays as modelled.
    setScale({1.0f, length / m_meshLength, 1.0f});
    // The node's rotation is relative to its parent, so the world direction is taken into the
    // parent's space first. Using the transpose for that treats the parent as free of scale.
    const vector3df local = parentWorld.getTransposed().rotateVect(beam);
    vantor::core::quaternion turn;
    QuaternionFromTo(turn, vector3df(0.0f, 1.0f, 0.0f), local);
    setRotation(turn.normalize());
}

void CLaserBeamSceneNode::renderInternal(void* /*renderData*/) {
    if (m_meshMode) {
        if (m_meshNode == nullptr) {
            return;
        }
        vantor::core::matrix4 inverse;
        if (!m_meshNode->getAbsoluteTransformation().getInverse(inverse)) {
            inverse = m_meshNode->getAbsoluteTransformation();
        }
        // The plane is needed in the mesh's own space, so both the direction and the target go
        // through the inverse.
        const vector3df normal = UnitOrZero(inverse.rotateVect(m_clipDirection));
        const vector3df point = inverse.transformVect(m_target);
        m_clipPlane[0] = normal.X;
        m_clipPlane[1] = normal.Y;
        m_clipPlane[2] = normal.Z;
        // Chosen so that the target lies on the plane: for a normal of (0, 1, 0) and a point of
        // (0, 3, 0) the last term is -3, and 3 - 3 is 0.
        m_clipPlane[3] = -normal.dotProduct(point);
        SetNodeTreeMaterialParameter(m_meshNode, kClipPlaneParameter, vantor::video::ESPVT_FLOAT4, m_clipPlane);
        return;
    }
    // The same four corners that UpdateQuad put in the bounding box; a change to one list must be
    // made in the other.
    const vector3df corners[4] = {m_sideOffset, -m_sideOffset, m_endPoint - m_sideOffset, m_endPoint + m_sideOffset};
    for (int i = 0; i < 4; ++i) {
        m_vertices[i].position = corners[i];
    }
    if (vantor::video::IVideoDriver* driver = GetDriver()) {
        DrawGeometry(*driver, getAbsoluteTransformation(), 6, 4, true);
    }
}
