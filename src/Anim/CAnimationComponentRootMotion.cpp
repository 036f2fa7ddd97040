// Root motion: the motion of the root-motion node during one step, taken out of the animation over every layer
// that reaches the pose (weighted by the tree), pinned on the node and told to the object.
#include "Anim/CAnimationComponent.h"

#include "Anim/CustomSceneNodeAnimatorMixer.h"
#include "Objects/CGameObject.h"

#include "vantor/collada/CSceneNodeAnimatorBlender.h"

#include <cmath>

using vantor::core::quaternion;
using vantor::core::vector3df;

namespace {

constexpr uint32_t kTranslationFlags[3] = {0x01, 0x02, 0x04};
constexpr uint32_t kRotationX = 0x08;
constexpr uint32_t kRotationY = 0x10;
constexpr uint32_t kRotationZ = 0x20;
constexpr uint32_t kPlayFlags = 0x7F;

// For a unit quaternion this is the inverse, so Conjugate(a) * b is the turn from a to b.
quaternion Conjugate(const quaternion& q) {
    return {-q.X, -q.Y, -q.Z, q.W};
}

// v rotated by q.
vector3df Rotate(const quaternion& q, const vector3df& v) {
    // Needs a unit q. A quarter turn about Z, (0, 0, 0.707, 0.707), takes (1, 0, 0) to t = (0,
    // 1.414, 0) and then to (1, 0, 0) + (0, 1, 0) + (-1, 0, 0) = (0, 1, 0).
    const vector3df u(q.X, q.Y, q.Z);
    const vector3df t = u.crossProduct(v) * 2.0f;
    return v + t * q.W + u.crossProduct(t);
}

// The swing of q about a unit axis: q with its twist about the axis taken off (q = twist * swing).
quaternion Swing(const quaternion& q, const vector3df& axis) {
    // The axis must have length 1. Projecting the vector part on it leaves the share of q that
    // turns about the axis; a q that turns about nothing else comes back as no rotation.
    const float p = vector3df(q.X, q.Y, q.Z).dotProduct(axis);
    quaternion twist(axis.X * p, axis.Y * p, axis.Z * p, q.W);
    const float length = std::sqrt(twist.getLengthSQ());
    if (length != 0.0f) {
        twist = twist * (1.0f / length);
    }
    return Conjugate(twist) * q;
}

// The rotation turned by w of its angle about the same axis.
quaternion Weighted(const quaternion& q, float w) {
    const float length = vector3df(q.X, q.Y, q.Z).getLength();
    // Without a vector part there is no axis to divide by, and acos has no answer outside -1 to 1,
    // where rounding can push W.
    if (length <= 0.000001f || q.W > 1.0f || q.W < -1.0f) {
        return {};
    }
    // A quarter turn at w 0.5: angle 1.571, s = 0.383 / 0.707 = 0.541, W = 0.924, which is an
    // eighth turn.
    const float angle = 2.0f * std::acos(q.W);
    const float s = std::sin(angle * w / 2.0f) / length;
    return {q.X * s, q.Y * s, q.Z * s, std::cos(angle * w / 2.0f)};
}

vector3df Lerp(const vector3df& a, const vector3df& b, float t) {
    return a + (b - a) * t;
}

quaternion Slerp(const quaternion& a, const quaternion& b, float t) {
    quaternion result;
    result.slerp(a, b, t);
    return result;
}

float& Axis(vector3df& v, int i) {
    return i == 0 ? v.X : (i == 1 ? v.Y : v.Z);
}

// The five values of one extraction.
struct SMotion {
    vector3df translation;
    quaternion rotation;
    // Where the node is held in the pose, so that motion handed to the object is not shown twice.
    vector3df nodePosition;
    quaternion nodeRotation;
    // Average over the whole clip in units per second, not the speed of this step.
    vector3df velocity;
};

} // namespace

// Takes the step from previousTime to time out of one layer. False without a clip or without both
// channels, and then the outputs are zero and default rotations.
bool CAnimationComponent::ExtractLayerRootMotion(const SLayer& layer, vector3df& translation, quaternion& rotation,
                                                 vector3df& nodePosition, quaternion& nodeRotation,
                                                 vector3df& velocity) const {
    translation = nodePosition = velocity = {0.0f, 0.0f, 0.0f};
    rotation = nodeRotation = quaternion();
    if (layer.clip < 0 || m_rootPositionChannel < 0 || m_rootRotationChannel < 0) {
        return false;
    }
    const bool forward = !(layer.speed < 0.0f);
    const auto start = static_cast<float>(layer.start);
    const auto end = static_cast<float>(layer.end);
    const auto current = static_cast<float>(PositionAt(layer, layer.time));
    const auto previous = static_cast<float>(PositionAt(layer, layer.previousTime));
    vector3df ps, pe, pp, pc;
    quaternion rs, rp, rc, re;
    Evaluate(layer.animator, m_rootPositionChannel, start, &ps);
    Evaluate(layer.animator, m_rootPositionChannel, end, &pe);
    Evaluate(layer.animator, m_rootRotationChannel, start, &rs);
    Evaluate(layer.animator, m_rootPositionChannel, previous, &pp);
    Evaluate(layer.animator, m_rootPositionChannel, current, &pc);
    Evaluate(layer.animator, m_rootRotationChannel, previous, &rp);
    Evaluate(layer.animator, m_rootRotationChannel, current, &rc);

    // Both flags are needed: a clip that stops at its end has no jump to bridge.
    const bool wrapped = (layer.flags & kFlagEndReached) != 0 && (layer.flags & kFlagLoop) != 0;
    if (!wrapped) {
        translation = pc - pp;
        rotation = Conjugate(rp) * rc;
    } else {
        Evaluate(layer.animator, m_rootRotationChannel, end, &re);
        if (forward) {
            // Goes on to the end and then on from the start. With X from 0 to 100, previous 90 and
            // current 10 this gives 10 + 10 = 20, where pc - pp would give -80.
            translation = (pe - pp) + (pc - ps);
            rotation = (Conjugate(rp) * re) * (Conjugate(rs) * rc);
        } else {
            // Backwards the step leaves through the start and comes in at the end: previous 10 and
            // current 95 give -10 + -5 = -15.
            translation = (ps - pp) + (pc - pe);
            rotation = (Conjugate(rp) * rs) * (Conjugate(re) * rc);
        }
    }

    if ((layer.flags & (kRotationX | kRotationY | kRotationZ)) == 0) {
        rotation = quaternion();
        nodeRotation = rc;
    } else {
        // Undoes the turn made since the clip's start, since the object itself carries that turn.
        // At the start rc equals rs and nothing changes.
        translation = Rotate(rs * Conjugate(rc), translation);
        const vector3df turned = Rotate(rs, vector3df(rotation.X, rotation.Y, rotation.Z));
        rotation = quaternion(turned.X, turned.Y, turned.Z, rotation.W);
        quaternion w = Conjugate(rs) * rc;
        const struct {
            uint32_t flag;
            vector3df axis;
        } axes[] = {
            {kRotationZ, {0.0f, 0.0f, 1.0f}}, {kRotationX, {1.0f, 0.0f, 0.0f}}, {kRotationY, {0.0f, 1.0f, 0.0f}}};
        // Splits the turn by axis: a flagged axis goes to the object and is taken off the node's
        // w, an unflagged one stays on the node and is taken off rotation. Swings do not commute,
        // so the order Z, X, Y is part of the result.
        for (const auto& axis : axes) {
            if ((layer.flags & axis.flag) != 0) {
                w = Swing(w, Rotate(Conjugate(rs), axis.axis));
            } else {
                rotation = Swing(rotation, axis.axis);
            }
        }
        nodeRotation = rs * w;
        // The node is held at ps, off the object's origin, so turning the object would swing it
        // sideways; this cancels that. With ps (1, 0, 0) and a quarter turn about Z it adds (1,
        // -1, 0).
        translation = translation + ps - Rotate(rotation, ps);
    }

    for (int i = 0; i < 3; ++i) {
        if ((layer.flags & kTranslationFlags[i]) != 0) {
            Axis(nodePosition, i) = Axis(ps, i);
            // Still the travel of the whole clip; below, 3 units in a clip of length 1500 at speed
            // 1 become 3 * 1000 / 1500 = 2.
            Axis(velocity, i) = Axis(pe, i) - Axis(ps, i);
        } else {
            Axis(translation, i) = 0.0f;
            Axis(nodePosition, i) = Axis(pc, i);
            Axis(velocity, i) = 0.0f;
        }
    }
    // A clip of no length has no speed to give.
    velocity = layer.length > 0 ? velocity * (layer.speed * 1000.0f / static_cast<float>(layer.length))
                                : vector3df(0.0f, 0.0f, 0.0f);
    return (layer.flags & kPlayFlags) != 0;
}

// Walks down the tree and combines the children's motion by the weights their blenders hold. True
// when at least one child with weight moves.
bool CAnimationComponent::ExtractRootMotion(int32_t treeIndex, vector3df& translation, quaternion& rotation,
                                            vector3df& nodePosition, quaternion& nodeRotation, vector3df& velocity,
                                            int depth) const {
    translation = nodePosition = velocity = {0.0f, 0.0f, 0.0f};
    rotation = nodeRotation = quaternion();
    if ((static_cast<uint32_t>(treeIndex) & kNodeIndexBit) == 0) {
        return IsLayer(treeIndex) && ExtractLayerRootMotion(m_layers[static_cast<size_t>(treeIndex)], translation,
                                                            rotation, nodePosition, nodeRotation, velocity);
    }
    const int nodeIndex = static_cast<int>(static_cast<uint32_t>(treeIndex) & ~kNodeIndexBit);
    // Ends the recursion even if the records formed a loop, since no path in a tree passes more
    // nodes than exist.
    if (!IsNode(nodeIndex) || depth > m_nodeCount) {
        return false;
    }
    const SNode& node = m_nodes[static_cast<size_t>(nodeIndex)];
    const auto* blender = dynamic_cast<const vantor::collada::CSceneNodeAnimatorBlender*>(node.animator);
    if (blender == nullptr) {
        return false;
    }
    // A mixer weighs its second input by the weight its track weights give the root position channel.
    float mix = 1.0f;
    if (node.type == kNodeMixer) {
        const auto* mixer = dynamic_cast<const CustomSceneNodeAnimatorMixer*>(node.animator);
        const auto& weights = mixer != nullptr ? mixer->getTrackWeights() : nullptr;
        if (weights == nullptr || m_rootPositionChannel < 0 ||
            static_cast<size_t>(m_rootPositionChannel) >= weights->getWeights().size()) {
            return false;
        }
        mix = weights->getWeight(static_cast<uint32_t>(m_rootPositionChannel));
    }
    // With mix 0.25 and both blender weights 1, the inputs count 0.75 and 0.25.
    auto effectiveWeight = [&](size_t child) {
        const float factor = node.type != kNodeMixer ? 1.0f : (child == 0 ? 1.0f - mix : mix);
        return ChildWeight(node, child) * factor;
    };

    bool answer = false;
    SMotion sum;
    if (blender->getBlender().isAdditive()) {
        for (size_t k = 0; k < node.children.size(); ++k) {
            const float w = effectiveWeight(k);
            if (w == 0.0f) {
                continue;
            }
            SMotion child;
            // The call stands left of ||, so it still runs and fills child once answer is true.
            answer = ExtractRootMotion(node.children[k], child.translation, child.rotation, child.nodePosition,
                                       child.nodeRotation, child.velocity, depth + 1) ||
                     answer;
            if (w != 1.0f) {
                child.translation = child.translation * w;
                child.nodePosition = child.nodePosition * w;
                child.velocity = child.velocity * w;
                child.rotation = Weighted(child.rotation, w);
                child.nodeRotation = Weighted(child.nodeRotation, w);
            }
            sum.translation = sum.translation + child.translation;
            sum.nodePosition = sum.nodePosition + child.nodePosition;
            sum.velocity = sum.velocity + child.velocity;
            // Rotations add up by multiplying, in child order.
            sum.rotation = sum.rotation * child.rotation;
            sum.nodeRotation = sum.nodeRotation * child.nodeRotation;
        }
    } else {
        // Children that all weigh 0 give the initial values.
        float total = 0.0f;
        for (size_t k = 0; k < node.children.size(); ++k) {
            const float w = effectiveWeight(k);
            if (w == 0.0f) {
                continue;
            }
            SMotion child;
            answer = ExtractRootMotion(node.children[k], child.translation, child.rotation, child.nodePosition,
                                       child.nodeRotation, child.velocity, depth + 1) ||
                     answer;
            if (total == 0.0f) {
                sum = child;
                total = w;
                continue;
            }
            total += w;
            // A running average: weights 0.5, 0.3 and 0.2 give t = 0.3 / 0.8 = 0.375 and then 0.2
            // / 1.0 = 0.2, which leaves the children their shares. The weights need not sum to 1.
            const float t = w / total;
            sum.translation = Lerp(sum.translation, child.translation, t);
            sum.nodePosition = Lerp(sum.nodePosition, child.nodePosition, t);
            sum.velocity = Lerp(sum.velocity, child.velocity, t);
            sum.rotation = Slerp(sum.rotation, child.rotation, t);
            sum.nodeRotation = Slerp(sum.nodeRotation, child.nodeRotation, t);
        }
    }
    translation = sum.translation;
    rotation = sum.rotation;
    nodePosition = sum.nodePosition;
    nodeRotation = sum.nodeRotation;
    velocity = sum.velocity;
    return answer;
}

// Extracts for the whole tree and pins the node with that; if ownLayer is a valid layer, its step
// replaces the blended one in the message.
void CAnimationComponent::ExtractAndReport(int elapsedMs, int32_t ownLayer) {
    // A root-motion node needs both channels; without them nothing is taken out.
    if (!m_rootMotionActive || m_rootMotionNode == nullptr || m_rootPositionChannel < 0 || m_rootRotationChannel < 0) {
        return;
    }
    vector3df translation;
    quaternion rotation;
    vector3df nodePosition;
    quaternion nodeRotation;
    // m_rootVelocity is written here directly, so it is renewed even when nothing is reported.
    const bool treeMoves =
        ExtractRootMotion(m_rootIndex, translation, rotation, nodePosition, nodeRotation, m_rootVelocity);
    if (treeMoves) {
        m_rootMotionNode->setPosition(nodePosition);
        m_rootMotionNode->setRotation(nodeRotation);
    }
    bool moves = treeMoves;
    if (IsLayer(ownLayer)) {
        // The node stays pinned where the blended pose wants it; only the reported motion is the layer's.
        vector3df layerNodePosition;
        quaternion layerNodeRotation;
        vector3df layerVelocity;
        // layerVelocity is dropped: the message carries the blended m_rootVelocity.
        moves = ExtractLayerRootMotion(m_layers[static_cast<size_t>(ownLayer)], translation, rotation,
                                       layerNodePosition, layerNodeRotation, layerVelocity);
    }
    if (!moves) {
        return;
    }
    const vector3df& scale = m_owner->GetScale();
    // Lives on the stack, so a listener has to copy what it wants to keep.
    SRootMotionInfo info{elapsedMs,
                         {translation.X * scale.X, translation.Y * scale.Y, translation.Z * scale.Z},
                         rotation,
                         m_rootVelocity};
    Tell(m_rootMotionListeners, kMessageRootMotion, &info);
}
