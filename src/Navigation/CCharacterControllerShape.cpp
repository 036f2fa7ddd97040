#include "Navigation/CCharacterController.h"

#include "Physics/CPhysicsWorld.h"

#include "vantor/os/Printer.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

// Below this a move or what is left of it counts as done (world units).
constexpr float kShapeRestEpsilon = 0.0001f;
// Each contact stops this far short along the move.
constexpr float kShapeSkin = 0.001f;
// A surface with a normal this flat is no floor to lift onto.
constexpr float kShapeFlatNormal = 0.000001f;

struct SShapeSweep {
    float radius = 0.0f;
    float cylinderHeight = 0.0f;
};

// Slides the capsule centre by the motion in at most kShapePasses sweeps. Appends the normal of every
// contact to normals; answers how many contacts there were.
int SlideShape(CPhysicsWorld& physics, const SShapeSweep& shape, vector3df& centre, vector3df motion,
               std::vector<vector3df>* normals, vector3df& lastNormal) {
    int contacts = 0;
    for (int pass = 0; pass < CCharacterController::kShapePasses; ++pass) {
        const float length = motion.getLength();
        if (length < kShapeRestEpsilon) {
            break;
        }
        vector3df point;
        vector3df normal;
        float fraction = 1.0f;
        if (!physics.ConvexSweepFacing(shape.radius, shape.cylinderHeight, centre, centre + motion, point, normal,
                                       fraction, CCharacterController::kShapeGroup, CCharacterController::kShapeMask)) {
            centre += motion;
            break;
        }
        ++contacts;
        lastNormal = normal;
        if (normals != nullptr) {
            normals->push_back(normal);
        }
        // Bullet's closest hit is the earliest contact of the whole sweep; stop just short of it.
        const float travel = std::max(0.0f, length * fraction - kShapeSkin);
        centre += motion * (travel / length);
        vector3df rest = motion * (1.0f - fraction);
        rest -= normal * normal.dotProduct(rest);
        motion = rest;
    }
    return contacts;
}

// Lifts a centre that sits lower than its bottom allows over a floor right under it, by at most the limit.
void LiftOntoFloor(CPhysicsWorld& physics, vector3df& centre, float bottomOffset) {
    const vector3df bottom = centre - vector3df(0.0f, 0.0f, bottomOffset);
    vector3df point;
    vector3df normal;
    if (!physics.RayTest(centre, bottom, point, normal, CCharacterController::kShapeGroup,
                         CCharacterController::kShapeMask) ||
        std::fabs(normal.Z) <= kShapeFlatNormal) {
        return;
    }
    centre.Z += std::min(point.Z - bottom.Z, CCharacterController::kShapeUnstick);
}

} // namespace

void CCharacterController::MoveShape(const vector3df& feet, const vector3df& delta, const vector3df& radii, float drop,
                                     SShapeMove& result) {
    result.hit = false;
    result.groundWritten = false;
    if (radii.X <= 0.0f || radii.Y <= 0.0f || radii.Z <= 0.0f) {
        static bool logged = false;
        if (!logged) {
            logged = true;
            vantor::os::Printer::logf(vantor::ELL_WARNING,
                                      "CCharacterController::MoveShape: radii (%g, %g, %g) must be above 0\n",
                                      static_cast<double>(radii.X), static_cast<double>(radii.Y),
                                      static_cast<double>(radii.Z));
        }
        result.position = feet;
        result.falling = false;
        return;
    }
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    if (physics == nullptr || !physics->HasWorld()) {
        result.position = feet + delta;
        result.falling = drop > 0.0f;
        if (drop > 0.0f) {
            result.position.Z -= drop;
            result.groundNormal = vector3df(0.0f, 0.0f, 1.0f);
            result.groundWritten = true;
        }
        return;
    }
    SShapeSweep shape;
    shape.radius = std::min(std::max(radii.X, radii.Y), radii.Z);
    shape.cylinderHeight = 2.0f * (radii.Z - shape.radius);
    const vector3df start = feet + vector3df(0.0f, 0.0f, radii.Z);
    vector3df centre = start;
    int contacts = 0;
    if (delta.X != 0.0f || delta.Y != 0.0f || delta.Z != 0.0f) {
        contacts = SlideShape(*physics, shape, centre, delta, nullptr, result.hitNormal);
        result.hit = contacts > 0;
        if (result.hit && centre.getDistanceFrom(start) < kShapeRestEpsilon) {
            LiftOntoFloor(*physics, centre, radii.Z);
        }
    }
    if (drop > 0.0f) {
        static thread_local std::vector<vector3df> normals;
        normals.clear();
        vector3df ignored;
        contacts = SlideShape(*physics, shape, centre, vector3df(0.0f, 0.0f, -drop), &normals, ignored);
        // The floor is the contact that faces most upward.
        vector3df ground;
        for (size_t i = 0; i < normals.size(); ++i) {
            if (i == 0 || normals[i].Z > ground.Z) {
                ground = normals[i];
            }
        }
        result.groundNormal = ground == vector3df() ? vector3df(0.0f, 0.0f, 1.0f) : ground;
        result.groundWritten = true;
    }
    result.position = centre - vector3df(0.0f, 0.0f, radii.Z);
    result.falling = contacts == 0;
}
