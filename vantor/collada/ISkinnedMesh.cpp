/*
 * Hands the driver the world matrix for a draw, taken from the virtual getTransform so that an
 * override changes both; a null driver is skipped.
 */
#include "vantor/collada/ISkinnedMesh.h"

#include "vantor/video/IVideoDriver.h"

namespace vantor::collada {

void ISkinnedMesh::setTransform(video::IVideoDriver* driver, const core::matrix4& nodeMatrix) {
    if (driver != nullptr) {
        core::matrix4 world;
        getTransform(world, nodeMatrix);
        driver->setTransform(video::ETS_WORLD, world);
    }
}

void ISkinnedMesh::getTransform(core::matrix4& out, const core::matrix4& nodeMatrix) const {
    out = usesWorldSpaceOutput() ? core::matrix4() : nodeMatrix;
}

} // namespace vantor::collada
