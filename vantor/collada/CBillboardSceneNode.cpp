/*
 * Rotates a node toward the active camera each time its absolute transformation is recomputed.
 * updateAbsolutePosition takes the parent's transformation and the camera's view, gets a rotation
 * from computeTurn and stores the combined matrix, then marks the transformed box stale.
 * getTransformedBoundingBox clears that mark when the box is next asked for. The box is
 * transformed by the parent's matrix without the turn, which is why updateBoundingBoxFromChildren
 * enlarges it beforehand.
 */
#include "vantor/collada/CBillboardSceneNode.h"

#include "vantor/core/quaternion.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"

#include <algorithm>
#include <cmath>

namespace vantor::collada {

namespace {

using core::matrix4;
using core::vector3df;

// Takes its argument by value, so the caller's vector is unchanged whatever normalize() does to
// the copy.
vector3df normalised(vector3df v) {
    return v.normalize();
}

vector3df toVector(const std::array<float, 3>& values) {
    return {values[0], values[1], values[2]};
}

// The matrix whose first three columns are the axes (no translation).
matrix4 fromColumns(const vector3df& x, const vector3df& y, const vector3df& z) {
    matrix4 m;
    const vector3df* columns[3] = {&x, &y, &z};
    for (int c = 0; c < 3; ++c) {
        m[c * 4 + 0] = columns[c]->X;
        m[c * 4 + 1] = columns[c]->Y;
        m[c * 4 + 2] = columns[c]->Z;
    }
    return m;
}

} // namespace

// The copy is built on the same node record, so it turns by the same billboard settings. The box
// and the id are set here, after cloneMembers.
Ptr<scene::ISceneNode> CBillboardSceneNode::clone() {
    const Ptr<CBillboardSceneNode> copy(new CBillboardSceneNode(m_database, getNodeRecord()));
    copy->cloneMembers(*this);
    copy->m_box = m_box;
    copy->setId(getId());
    return copy;
}

// Empty when the node has no record. The two update methods test for that and then keep to the
// base class's behaviour.
TResRef<SBillboard> CBillboardSceneNode::billboardRecord() const {
    return getNodeRecord() ? getNodeRecord().get(SNode::billboardRecord) : TResRef<SBillboard>();
}

const core::aabbox3df& CBillboardSceneNode::getTransformedBoundingBox() {
    if ((getFlags() & scene::ESNF_BOX_STALE) != 0) {
        static const matrix4 identity;
        const matrix4& parent = getParent() != nullptr ? getParent()->getAbsoluteTransformation() : identity;
        // An empty box has no meaningful corners to transform, so it is stored as it is.
        storeTransformedBoundingBox(m_box.isEmpty() ? m_box : parent.getTransformedBoxEx(m_box));
        setFlags(getFlags() & ~scene::ESNF_BOX_STALE);
    }
    return ISceneNode::getTransformedBoundingBox();
}

// The facing and up axes are first rotated by the parent, so the result is a turn in world space
// and has to be applied to the left of the parent's rotation.
matrix4 CBillboardSceneNode::computeTurn(const matrix4& parent, const vector3df& cameraPosition,
                                                const matrix4& view) const {
    const TResRef<SBillboard> billboard = billboardRecord();
    const bool cylindrical = billboard.get(SBillboard::constraint) == SBillboard::kCylindrical;
    const bool alongView = billboard.get(SBillboard::facingSource) == SBillboard::kAlongViewAxis;
    const vector3df facing = normalised(parent.rotateVect(toVector(billboard.get(SBillboard::facingAxis))));
    const vector3df up = normalised(parent.rotateVect(toVector(billboard.get(SBillboard::upAxis))));
    // Up (0, 1, 0) and facing (0, 0, 1) give side (1, 0, 0) and across (0, 1, 0). When up is not
    // perpendicular to facing, across is the up direction straightened to be so.
    const vector3df side = normalised(up.crossProduct(facing));
    const vector3df across = normalised(facing.crossProduct(side));
    // The third row of the view matrix, which for a rigid view is the camera's z axis in world
    // coordinates. The first and second rows are read below in the same way, as the x and y axes.
    const vector3df viewAxis(view[2], view[6], view[10]);
    const vector3df toCamera = alongView ? viewAxis : normalised(cameraPosition - parent.getTranslation());

    matrix4 turn;
    if (cylindrical) {
        // Both the direction to the camera and the facing axis projected onto the plane across the up axis;
        // the turn about the up axis takes the one onto the other.
        const vector3df target = normalised(up.crossProduct(toCamera).crossProduct(up));
        const vector3df current = normalised(side.crossProduct(up));
        // Rounding can push the dot product of two unit vectors slightly past 1, where acos gives
        // NaN, hence the clamp.
        float angle = std::acos(std::clamp(target.dotProduct(current), -1.0f, 1.0f));
        // acos yields 0 to pi without a direction. With up (0, 1, 0) and current (0, 0, 1), a
        // target of (1, 0, 0) keeps +90 degrees and one of (-1, 0, 0) becomes -90.
        if (current.crossProduct(target).dotProduct(up) < 0.0f) {
            angle = -angle;
        }
        const float s = std::sin(angle * 0.5f);
        turn.setRotationFromQuaternion(core::quaternion(up.X * s, up.Y * s, up.Z * s, std::cos(angle * 0.5f)));
        return turn;
    }
    // Free: the node frame (side, across, facing) onto the camera frame.
    matrix4 cameraFrame;
    if (alongView) {
        cameraFrame = fromColumns({view[0], view[4], view[8]}, {view[1], view[5], view[9]}, viewAxis);
    } else {
        const vector3df cameraUp(view[1], view[5], view[9]);
        const vector3df x = normalised(cameraUp.crossProduct(toCamera));
        cameraFrame = fromColumns(x, toCamera.crossProduct(x), toCamera);
    }
    matrix4 inverseNodeFrame;
    if (!fromColumns(side, across, facing).getInverse(inverseNodeFrame)) {
        std::fill(std::begin(turn.M), std::end(turn.M), 0.0f);
        return turn;
    }
    // The inverse takes the node's axes back to the unit axes and the camera frame takes those
    // onto its own columns, so facing ends up on toCamera or on the view axis.
    return cameraFrame * inverseNodeFrame;
}

bool CBillboardSceneNode::updateAbsolutePosition() {
    scene::CSceneManager* manager = getSceneManager();
    ISceneNode* parentNode = getParent();
    if (manager == nullptr || manager->getActiveCamera() == nullptr || parentNode == nullptr || !billboardRecord()) {
        return CColladaSceneNode::updateAbsolutePosition();
    }
    const matrix4& parent = parentNode->getAbsoluteTransformation();
    const Ptr<scene::ICameraSceneNode> camera = manager->getActiveCamera();
    const matrix4 view = camera->getViewMatrix();
    const matrix4 turn = computeTurn(parent, camera->getAbsolutePosition(), view);

    // The translation is taken out before the turn and put back afterwards. Otherwise the turn
    // would swing the position around the world origin: a parent at (10, 0, 0) turned half way
    // about Y would land at (-10, 0, 0).
    matrix4 parentRotation = parent;
    parentRotation.setTranslation({0, 0, 0});
    matrix4 placed = matrix4::affineProduct(turn, parentRotation);
    placed.setTranslation(parent.getTranslation());
    constexpr uint32_t kIdentityParts =
        scene::ESNF_POSITION_IDENTITY | scene::ESNF_ROTATION_IDENTITY | scene::ESNF_SCALE_IDENTITY;
    // The multiplication is skipped when position, rotation and scale are all flagged as identity;
    // one or two of the flags are not enough.
    if ((getFlags() & kIdentityParts) == kIdentityParts) {
        storeAbsoluteTransformation(placed);
    } else {
        storeAbsoluteTransformation(matrix4::affineProduct(placed, getRelativeTransformation()));
    }
    // The stored matrix now holds the turn, so it can no longer pass for an identity, and the
    // transformed box has to follow the parent's new matrix.
    setFlags((getFlags() & ~scene::ESNF_ABSOLUTE_IDENTITY) | scene::ESNF_BOX_STALE);
    return true;
}

void CBillboardSceneNode::updateBoundingBoxFromChildren() {
    CColladaSceneNode::updateBoundingBoxFromChildren();
    const TResRef<SBillboard> billboard = billboardRecord();
    if (!billboard || m_box.isEmpty()) {
        return;
    }
    const float r = std::max(m_box.MinEdge.getLength(), m_box.MaxEdge.getLength());
    const vector3df up = toVector(billboard.get(SBillboard::upAxis));
    const bool cylindrical = billboard.get(SBillboard::constraint) == SBillboard::kCylindrical;
    // The axis kept by a cylindrical billboard about one of the three main axes keeps its range.
    const bool keep[3] = {cylindrical && up == vector3df(1, 0, 0), cylindrical && up == vector3df(0, 1, 0),
                          cylindrical && up == vector3df(0, 0, 1)};
    float* low[3] = {&m_box.MinEdge.X, &m_box.MinEdge.Y, &m_box.MinEdge.Z};
    float* high[3] = {&m_box.MaxEdge.X, &m_box.MaxEdge.Y, &m_box.MaxEdge.Z};
    // With the cylindrical constraint and up (0, 1, 0), Y keeps its range while X and Z are
    // widened. An up axis that is not exactly one of the three main axes leaves no range kept.
    for (int axis = 0; axis < 3; ++axis) {
        if (!keep[axis]) {
            *low[axis] = -r;
            *high[axis] = r;
        }
    }
}

} // namespace vantor::collada
