/*
 * Passes the root's attribute reading and writing on to its scene manager, so that the root
 * element of a scene carries the manager's attributes; without a manager both do nothing.
 */
#include "vantor/scene/CSceneManagerRootNode.h"

#include "vantor/scene/CSceneManager.h"

namespace vantor::scene {

void CSceneManagerRootNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const {
    if (CSceneManager* manager = getSceneManager()) {
        manager->serializeAttributes(out, options);
    }
}

void CSceneManagerRootNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) {
    if (CSceneManager* manager = getSceneManager()) {
        manager->deserializeAttributes(in, options);
    }
}

} // namespace vantor::scene
