#include "Level/CCollisionObject.h"

#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Objects/CGameObject.h"

#include <btBulletCollisionCommon.h>

CCollisionObject::CCollisionObject(btCollisionWorld* world, std::unique_ptr<btCollisionObject> object)
    : CPhysicsBody(world, std::move(object)) {
    m_userData.kind = SPhysicsUserData::KIND_COLLISION_OBJECT;
    m_userData.pointer = this;
}

CCollisionObject::~CCollisionObject() = default;

int32_t CCollisionObject::GetSurfaceType(int32_t triangleIndex) const {
    if (triangleIndex < 0 || static_cast<size_t>(triangleIndex) >= m_surfaceTypes.size()) {
        return -1;
    }
    return m_surfaceTypes[static_cast<size_t>(triangleIndex)];
}

void CCollisionObject::BindToNode() {
    if (m_owner == nullptr) {
        return;
    }
    vantor::Ptr<vantor::scene::ISceneNode> ownerNode = m_owner->GetSceneNode();
    if (!ownerNode) {
        return;
    }
    vantor::Ptr<vantor::scene::ISceneNode> node;
    if (!m_name.empty()) {
        node = ownerNode->getSceneNodeFromName(m_name.c_str());
    }
    m_boundNode = node ? node : ownerNode;
}

void CCollisionObject::SyncToNode() {
    if (!m_boundNode) {
        return;
    }
    const vantor::core::matrix4& m = m_boundNode->getAbsoluteTransformation();
    // The engine's matrix holds the images of the axes in its columns 0-2, 4-6 and 8-10: Bullet's
    // basis rows are their transpose. Each axis is divided by its length to take the scale out.
    btVector3 axes[3];
    for (int axis = 0; axis < 3; ++axis) {
        axes[axis].setValue(m[axis * 4], m[axis * 4 + 1], m[axis * 4 + 2]);
        const btScalar length = axes[axis].length();
        if (length > btScalar(0)) {
            axes[axis] /= length;
        }
    }
    btTransform transform;
    transform.getBasis().setValue(axes[0].x(), axes[1].x(), axes[2].x(), axes[0].y(), axes[1].y(), axes[2].y(),
                                  axes[0].z(), axes[1].z(), axes[2].z());
    transform.setOrigin(btVector3(m[12], m[13], m[14]));

    btCollisionObject* object = GetBulletObject();
    const btTransform& previous = object->getWorldTransform();
    const btVector3 movement = transform.getOrigin() - previous.getOrigin();
    if (previous.getOrigin() == transform.getOrigin() && previous.getBasis() == transform.getBasis()) {
        return;
    }
    object->setWorldTransform(transform);
    if (IsInWorld()) {
        UpdateBounds();
    }
    if (GlobalEventManager* global = GlobalEventManager::Get()) {
        EvDynamicObjectMoved moved;
        moved.movement[0] = movement.x();
        moved.movement[1] = movement.y();
        moved.movement[2] = movement.z();
        moved.userData = &m_userData;
        global->SendEvent(moved);
    }
}
