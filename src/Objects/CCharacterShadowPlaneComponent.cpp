/*
 * Keeps one pooled plane under a character as its shadow and drives that plane's material.
 * CreateData finds the pool, OnSceneNodeLoaded takes a plane from it and looks up the material
 * parameters, and each Update places, fades and turns the plane and sends the tracked heights.
 * m_active is true only while both a plane and its material are held, and Update relies on it
 * before touching either. The fade has no field of its own: its value is read from the material's
 * "Factor" and written back there. ReleasePlane ends the cycle by restoring the tracked parameters
 * before the plane returns to the pool.
 */
#include "Objects/CCharacterShadowPlaneComponent.h"

#include "Device/DeviceOptions.h"
#include "Level/CLevel.h"
#include "Math/GeometryHelpers.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentFactory.h"
#include "Objects/NodeGameDataFlags.h"
#include "Objects/Records/CComponentCharacterShadowPlane.h"
#include "Physics/CPhysicsWorld.h"
#include "Render/CVeskSceneManager.h"
#include "Scene/NodeSearch.h"
#include "Scene/NodeTransform.h"

#include "vantor/collada/CColladaSceneNode.h"
#include "vantor/scene/IMeshSceneNode.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"

#include <cmath>
#include <string>

using vantor::core::vector3df;

namespace {

// The flags of the data, in order; the first is not this behaviour's.
constexpr int kShadowPlaneSnapToGround = 1;
constexpr int kShadowPlaneAlignToGroundNormal = 2;
constexpr int kShadowPlaneAlignToUp = 3;
constexpr int kShadowPlaneAlignToNavigationNormal = 4;
constexpr uint16_t kShadowPlaneRayGroup = 1;
constexpr uint16_t kShadowPlaneRayMask = 6;
constexpr uint32_t kShadowPlanePlaneGameDataFlag = 64;
constexpr float kShadowPlaneNoOffset = 0.01f;
constexpr float kShadowPlaneFadeSnap = 0.01f;
constexpr float kShadowPlaneFadeStep = 0.1f;
// Marks a parameter the material does not have; the header's defaults for parameter ids hold the
// same value.
constexpr uint16_t kShadowPlaneNoParameter = 0xFFFF;

// Gives the no-parameter mark when the material has no renderer too, so callers have a single
// value to test.
uint16_t ShadowPlaneParameterId(const vantor::video::CMaterial& material, const char* name) {
    const vantor::video::CMaterialRenderer* renderer = material.getMaterialRenderer().get();
    return renderer != nullptr ? renderer->getParameterID(name) : kShadowPlaneNoParameter;
}

} // namespace

CCharacterShadowPlaneComponent::~CCharacterShadowPlaneComponent() {
    // A plane still held goes back to its pool rather than staying handed out for the level's life.
    if (m_plane) {
        // The destructor tests the plane, not m_active, so a plane whose mesh gave no material
        // goes back as well.
        ReleasePlane();
    }
}

const CComponentCharacterShadowPlane* CCharacterShadowPlaneComponent::GetPlaneData() const {
    return static_cast<const CComponentCharacterShadowPlane*>(GetData());
}

void CCharacterShadowPlaneComponent::CreateData(CDataStream* stream) {
    IComponent::CreateData(stream);
    const CComponentCharacterShadowPlane* data = GetPlaneData();
    if (data == nullptr) {
        return;
    }
    // Missing options count as shadows on. When they are off, or there is no level, m_poolIndex
    // stays at -1 and OnSceneNodeLoaded stops at its first test.
    const DeviceOptions* options = DeviceOptions::GetInstance();
    CLevel* level = GetLevel();
    if ((options == nullptr || options->characterShadow) && level != nullptr) {
        m_poolIndex = level->FindOrCreateNodePool(data->name.c_str(), false);
    }
    m_offset = {data->values[0], data->values[1], data->values[2]};
}

void CCharacterShadowPlaneComponent::OnSceneNodeLoaded() {
    CLevel* level = GetLevel();
    if (m_poolIndex < 0 || level == nullptr) {
        return;
    }
    // A plane already held is kept when nodes load again; only the tracked nodes and parameter ids
    // are then looked up anew.
    if (!m_plane) {
        m_plane = level->AcquirePooledSceneNode(m_poolIndex);
        if (m_plane) {
            if (vantor::scene::ISceneNode* root = GetGlobalRootNode()) {
                root->addChild(m_plane);
            }
            SetNodeTreeGameDataFlags(m_plane.get(), kShadowPlanePlaneGameDataFlag, true);
            const vantor::Ptr<vantor::scene::ISceneNode> mesh =
                FindNodeByType(m_plane.get(), vantor::collada::ESNT_COLLADA_MESH);
            const auto* meshNode = dynamic_cast<const vantor::scene::IMeshSceneNode*>(mesh.get());
            const vantor::Ptr<vantor::scene::IMesh> planeMesh = meshNode != nullptr ? meshNode->getMesh() : nullptr;
            m_material = planeMesh ? planeMesh->getMaterial(0) : nullptr;
            // Hidden until Update has placed it, so it does not show at the spot where it was last
            // used.
            m_plane->setVisible(false);
        }
        m_active = m_plane && m_material;
    }
    if (!m_active) {
        return;
    }
    // The old entries hold references to nodes of the earlier tree, so the list is rebuilt from
    // nothing.
    m_tracked.clear();
    const CComponentCharacterShadowPlane* data = GetPlaneData();
    vantor::scene::ISceneNode* character = m_owner->GetSceneNode().get();
    for (size_t i = 0; data != nullptr && character != nullptr && i < data->links.size(); ++i) {
        // The number is the link's place in the data, not in m_tracked: if link 1 finds no node,
        // link 2 still writes "SPosition2".
        const std::string parameterName = "SPosition" + std::to_string(i);
        const uint16_t parameter = ShadowPlaneParameterId(*m_material, parameterName.c_str());
        const vantor::Ptr<vantor::scene::ISceneNode> node = character->getSceneNodeFromName(data->links[i].name.c_str());
        vector3df value;
        if (parameter == kShadowPlaneNoParameter || !node || !m_material->getParameterCvtVector3(parameter, 0, value)) {
            continue;
        }
        // The Z the material holds at this moment becomes the lowest height for the node.
        // ReleasePlane writes it back so that the next user of the plane reads the same limit.
        m_tracked.push_back({value.Z, node, parameter});
    }
    m_factorParameter = ShadowPlaneParameterId(*m_material, "Factor");
}

// Returns the plane's spot and fills the normal. The offset is turned with the owner, but a snap
// to the ground replaces the whole spot, offset included. The normal stays zero unless one of the
// two ground flags is set and the ray hits.
vector3df CCharacterShadowPlaneComponent::PlacePlane(const vector3df& position, vector3df& normal) const {
    normal = {0.0f, 0.0f, 0.0f};
    vector3df spot = position;
    // The offset counts as none when each axis is within 0.01, which saves building the rotation.
    const bool noOffset =
        std::fabs(m_offset.X) <= kShadowPlaneNoOffset && std::fabs(m_offset.Y) <= kShadowPlaneNoOffset && std::fabs(m_offset.Z) <= kShadowPlaneNoOffset;
    if (!noOffset) {
        vantor::core::quaternion rotation;
        m_owner->GetRotationQuat(rotation);
        vantor::core::matrix4 turn;
        turn.setRotationFromQuaternion(rotation);
        spot = position + turn.rotateVect(m_offset);
    }
    const CComponentCharacterShadowPlane* data = GetPlaneData();
    if (data == nullptr || (!data->flags[kShadowPlaneSnapToGround] && !data->flags[kShadowPlaneAlignToGroundNormal])) {
        return spot;
    }
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    vector3df hit;
    // The ray starts from the character's position, not from the offset spot. With the character
    // at height 10 it runs from 12 down to 4.
    const bool found = physics != nullptr && physics->RayTest(position + vector3df(0, 0, kGroundRayUp),
                                                              position - vector3df(0, 0, kGroundRayDown), hit, normal,
                                                              kShadowPlaneRayGroup, kShadowPlaneRayMask);
    if (!found) {
        // The normal was handed to the ray test, so it is cleared again to keep the promise of
        // zero without a hit.
        normal = {0.0f, 0.0f, 0.0f};
    }
    if (data->flags[kShadowPlaneSnapToGround]) {
        // With no ground in reach the plane goes to the ray's lower end, height 4 for a character
        // at 10.
        spot = found ? hit : position - vector3df(0, 0, kGroundRayDown);
    }
    return spot;
}

// Casts a ray from the top of the player's collision height to the spot; any hit in between means
// unseen.
bool CCharacterShadowPlaneComponent::IsSpotSeen(const vector3df& spot) const {
    CLevel* level = GetLevel();
    const CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    if (player == nullptr || physics == nullptr) {
        return true;
    }
    const vector3df eye = player->GetPosition() + vector3df(0, 0, player->GetCollisionHeight());
    // The end is lifted by 0.02 so that the ground under the spot does not itself block the ray.
    const vector3df toSpot = spot + vector3df(0, 0, 0.02f) - eye;
    const float distance = toSpot.getLength();
    if (distance <= 0.0f) {
        return true;
    }
    // Longer rays are cut to the sight range: at distance 40 the vector is scaled by 32 / 40 =
    // 0.8, so an obstacle beyond 32 units does not hide the spot.
    const vector3df end = eye + toSpot * (std::min(distance, kSightRange) / distance);
    vector3df point;
    vector3df normal;
    return !physics->RayTest(eye, end, point, normal, kShadowPlaneRayGroup, kShadowPlaneRayMask);
}

// The flags are tested in turn and each sets the full rotation, so when several are set the last
// one that applies wins: navigation normal over up axis over ground normal.
void CCharacterShadowPlaneComponent::Orient(const vector3df& groundNormal) {
    const CComponentCharacterShadowPlane* data = GetPlaneData();
    const vector3df up(0.0f, 0.0f, 1.0f);
    vantor::core::quaternion rotation;
    if (data->flags[kShadowPlaneAlignToGroundNormal]) {
        QuaternionFromTo(rotation, up, groundNormal);
        const float length = std::sqrt(rotation.X * rotation.X + rotation.Y * rotation.Y + rotation.Z * rotation.Z +
                                       rotation.W * rotation.W);
        // An all-zero quaternion has no length to divide by, so it is left as it is.
        if (length != 0.0f) {
            rotation.normalize();
        }
        m_plane->setRotation(rotation);
    }
    if (data->flags[kShadowPlaneAlignToUp]) {
        QuaternionFromTo(rotation, up, m_owner->GetUpAxis());
        m_plane->setRotation(rotation);
    }
    if (data->flags[kShadowPlaneAlignToNavigationNormal]) {
        if (const auto* navigation =
                static_cast<const GroundNavigationComponent*>(m_owner->GetComponent(COMPONENT_GROUND_NAVIGATION))) {
            const vector3df& normal = navigation->GetGroundNormal();
            // A normal that is straight up within a millionth takes the identity rotation
            // directly.
            if (std::fabs(normal.X) <= 1e-6f && std::fabs(normal.Y) <= 1e-6f && std::fabs(normal.Z - 1.0f) <= 1e-6f) {
                rotation = vantor::core::quaternion();
            } else {
                QuaternionFromTo(rotation, up, normal);
                rotation.normalize();
            }
            m_plane->setRotation(rotation);
        }
    }
}

void CCharacterShadowPlaneComponent::Update(int /*elapsedMs*/) {
    if (!m_active) {
        return;
    }
    const vantor::Ptr<vantor::scene::ISceneNode> character = m_owner->GetSceneNode();
    if (!character || !character->isVisible() || !m_owner->IsVisible()) {
        // Leaving here does not touch "Factor", so the fade goes on from the same value once the
        // character shows again.
        m_plane->setVisible(false);
        return;
    }
    // Brings the absolute position up to date before it is read on the next line.
    UpdateNodeAbsoluteTransform(character.get());
    const vector3df position = character->getAbsolutePosition();
    vector3df groundNormal;
    const vector3df spot = PlacePlane(position, groundNormal);
    bool seen = m_initialised && !m_owner->IsDead();
    if (seen) {
        seen = IsSpotSeen(spot);
    }
    // A material without "Factor" has no fade: reading gives nothing, so the plane shows as it is.
    float factor = 1.0f;
    if (m_factorParameter != kShadowPlaneNoParameter && m_material->getParameterCvtFloat(m_factorParameter, 0, factor)) {
        const float target = seen ? 1.0f : 0.0f;
        // From 1 toward 0 the values run 0.9, 0.81, 0.729 and drop below 0.01 after 44 updates.
        // Steps shrink with the distance and would not reach the target by themselves, hence the
        // snap.
        factor = std::fabs(factor - target) < kShadowPlaneFadeSnap ? target : factor + (target - factor) * kShadowPlaneFadeStep;
        m_material->setParameterCvtFloat(m_factorParameter, 0, factor);
    }
    if (factor < kShadowPlaneFadeSnap) {
        m_plane->setVisible(false);
        return;
    }
    m_plane->setVisible(true);
    Orient(groundNormal);
    m_plane->setPosition(spot);
    for (const sShadowInfo& info : m_tracked) {
        vector3df offset = info.node->getAbsolutePosition() - spot;
        // Keeps the height between the node's minimum and 100: with a minimum of 0.2, a node at
        // -0.1 sends 0.2 and one at 130 sends 100. X and Y go out unlimited.
        offset.Z = offset.Z > kTrackedHeightLimit ? kTrackedHeightLimit : std::max(offset.Z, info.minimumHeight);
        m_material->setParameterCvtVector3(info.parameter, 0, offset);
    }
}

// The parameters are restored first, while the material is still held; clearing m_material earlier
// would leave the last heights in it to be read as minimums by the next user.
void CCharacterShadowPlaneComponent::ReleasePlane() {
    for (const sShadowInfo& info : m_tracked) {
        if (m_material) {
            m_material->setParameterCvtVector3(info.parameter, 0, vector3df(0.0f, 0.0f, info.minimumHeight));
        }
    }
    if (CLevel* level = GetLevel(); level != nullptr && m_plane) {
        level->ReleasePooledSceneNode(m_poolIndex, m_plane);
    } else if (m_plane) {
        // Without a level there is no pool to return to, so the plane is just taken out of the
        // scene tree.
        m_plane->remove();
    }
    m_tracked.clear();
    m_plane = nullptr;
    m_material = nullptr;
    m_active = false;
}

void CCharacterShadowPlaneComponent::OnSceneNodeUnloaded() {
    if (m_active) {
        ReleasePlane();
    }
}
