/*
 * Advances one car by a time step: the drive model turns loads, engine and tyre forces into a
 * velocity, then the body moves through the level, is pushed out of walls and takes its height
 * from its wheels. The wheel contact runs between the loads and the surface forces, because it
 * takes the drive state's gravity and yields the surfaces the tyres work on. The drive state's
 * local velocity is in metres per second and the body's velocities are in scene units, hence the
 * factors of 100. Pitch and roll found at the end of one step feed the loads of the next.
 */
#include "Physics/CCarSimulation.h"

#include "Physics/CCarCollisionWorld.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

// Members are built in the order the class declares them, so m_tables must stay declared before
// m_drive, which refers to it.
CCarSimulation::CCarSimulation(const CComponentCarPhysics& data) : m_tables(data), m_drive(m_tables) {
    m_wheels.SetUp(m_tables);
    Reset();
}

void CCarSimulation::Reset() {
    m_drive.Reset();
    m_wheels.Reset();
    m_body.ClearVelocities();
    m_impactSpin = 0.0f;
    m_impactCount = 0;
    m_directionChangeTimer = 0;
    m_directionChangeReady = false;
}

void CCarSimulation::Place(const vector3df& position, float yaw) {
    // The angles go first because MoveTo updates the box and then takes the wheel points from it.
    m_body.SetAngles(0.0f, yaw, 0.0f);
    MoveTo(position);
}

void CCarSimulation::MoveTo(const vector3df& position) {
    m_body.SetPosition(position);
    m_body.box.dirtyFlags |= CCarBox::kPlaced;
    m_body.box.Update();
    m_wheels.Place(m_body.box);
}

void CCarSimulation::SetUpBox(const vantor::core::aabbox3df& sceneModelBox) {
    m_body.box.SetUpFromModelBox(sceneModelBox, m_tables.GetData());
    m_body.box.Update();
    m_wheels.Place(m_body.box);
}

void CCarSimulation::SettleWheels() {
    ContactWheels(true);
    // Contact has just averaged the four probed heights into meanWheelHeight; only the height
    // changes here.
    m_body.SetPosition({m_body.position.X, m_wheels.meanWheelHeight, m_body.position.Z});
}

std::array<int32_t, 4> CCarSimulation::WheelSurfaces() const {
    const std::array<SCarWheel, 4>& wheels = m_wheels.wheels;
    return {wheels[0].surface, wheels[1].surface, wheels[2].surface, wheels[3].surface};
}

void CCarSimulation::ContactWheels(bool first) {
    CCarCollisionWorld& world = CCarCollisionWorld::Get();
    CCarBox& box = m_body.box;
    box.Update();
    // The move after the drive model must find the walls it reaches in this step.
    const float speed = m_drive.GetState().localVelocity.getLength() * 100.0f + m_body.impulseVelocity.getLength();
    // Half as much again as the step's travel: at 20 m/s and a 0.02 s step the car moves 40 units
    // and the sweep is 60.
    const float sweep = speed * m_body.stepSeconds * 1.5f;
    world.GatherTriangles(box, first ? CCarCollisionWorld::kDeepProbeDrop : CCarCollisionWorld::kProbeDrop, sweep,
                          m_triangleOverflowLogged);
    world.DropWheelProbes(box, first);
    SCarDriveState& s = m_drive.GetState();
    // Here referenceStep still holds the previous step's length, since Move renews it only at its
    // end. Contact writes the axles' in-air flags straight into the drive state.
    m_wheels.Contact(box, s.referenceStep, s.frontGravity.Y + s.rearGravity.Y,
                     static_cast<float>(m_tables.GetData().mass), first, s.stateFlags);
}

void CCarSimulation::Step(int32_t ms) {
    // The integrator divides by the step's length.
    if (ms <= 0) {
        return;
    }
    m_drive.ClearStepFlags();
    m_body.SetTimeStep(ms);
    m_drive.BeginStep(ms);
    // These angles come from the wheel positions of the previous step, because Move refreshes them
    // last.
    m_drive.ComputeLoads(m_wheels.pitch, m_wheels.roll);
    ContactWheels(false);
    const std::array<int32_t, 4> surfaces = WheelSurfaces();
    m_drive.ApplySurfaces(surfaces);
    m_drive.RunEngine();
    m_drive.ComputeResistances();
    m_drive.RunDrivetrain(m_wheels.pitch);
    m_drive.ComputeLateralForces();
    m_drive.SumForces();
    m_drive.ApplyFrictionCircle(surfaces);
    m_drive.ApplyCollisionImpulses(m_body.GetAngles().Y);
    m_drive.UpdateYaw();
    m_drive.Integrate();
    // Both pitches were set by the previous Move, so the difference is the pitch change of the
    // step before this one.
    m_drive.UpdateBodySpeed(m_wheels.pitch - m_wheels.previousPitch);
    Move();
}

void CCarSimulation::Move() {
    SCarDriveState& s = m_drive.GetState();
    const float t = s.stepSeconds;
    CCarBox& box = m_body.box;
    m_body.driveVelocity = m_body.Turn(s.localVelocity * 100.0f);
    // The sweep through the world never stops the car.
    CCarCollisionWorld& world = CCarCollisionWorld::Get();
    world.SegmentTest(m_body.position, m_body.position + m_body.driveVelocity * t);

    // Kept so that CollideWithLevel can undo this step's turn if it leaves the box in a wall.
    const vector3df before = m_body.GetAngles();
    m_body.SetAngles(before.X, before.Y + s.yawRate * t, before.Z);
    m_body.Integrate();
    // The height always follows the wheels, whatever the integration did to it.
    m_body.SetPosition({m_body.position.X, m_wheels.meanWheelHeight, m_body.position.Z});
    box.Update();
    // The collision is skipped unless the whole box lies within the world's vertical bounds.
    if (box.worldBounds.MinEdge.Y >= CCarCollisionWorld::kLowerBound &&
        box.worldBounds.MaxEdge.Y <= CCarCollisionWorld::kUpperBound) {
        CollideWithLevel(before);
    }
    if (std::fabs(m_impactSpin) > 0.001f) {
        const vector3df angles = m_body.GetAngles();
        m_body.SetAngles(angles.X, angles.Y + m_impactSpin, angles.Z);
        // The decay depends on elapsed time: with 20 ms steps the factor is about 0.12, so a spin
        // of 0.1 turns the car by 0.1, 0.012 and 0.0015 radians and then falls below the
        // threshold.
        m_impactSpin *= std::pow(0.9f, static_cast<float>(s.stepMs));
    }

    m_wheels.UpdatePitchAndRoll();
    SCarSuspensionInput input;
    input.stepSeconds = t;
    input.stepMs = s.stepMs;
    input.rearForce = 2.0f * s.rearLongitudinal.Z;
    input.accelerator = (s.driveFlags & CCarDriveModel::kAccelerator) != 0;
    input.brake = (s.driveFlags & CCarDriveModel::kBrakePedal) != 0;
    input.reverse = m_drive.IsReversing();
    input.shifting = s.shiftTimer != 0;
    const uint32_t bothInAir = CCarDriveModel::kFrontInAir | CCarDriveModel::kRearInAir;
    input.bothAxlesInAir = (s.stateFlags & bothInAir) == bothInAir;
    input.steering = s.steering;
    input.steeringLimit = m_drive.GetSteeringLimit();
    input.bodySpeed = s.bodySpeed;
    input.lateralLoadTransfer = s.lateralLoadTransfer;
    input.lateralVelocity = s.localVelocity.X;
    m_wheels.MoveSuspension(input, m_tables);
    // Handed on to the next step's wheel contact, which measures falls with the length of the step
    // before it.
    s.referenceStep = t;
    UpdateDirectionChange();
}

void CCarSimulation::CollideWithLevel(const vector3df& anglesBeforeTurn) {
    const CCarCollisionWorld& world = CCarCollisionWorld::Get();
    CCarBox& box = m_body.box;
    SCarBoxContact contact;
    if (!world.FindBoxContact(box, contact)) {
        return;
    }
    m_body.SetPosition(m_body.position + contact.push);
    // The car keeps only the part of its velocity that does not run into the wall.
    SCarDriveState& s = m_drive.GetState();
    const vector3df& n = contact.normal;
    vector3df velocity = m_body.Turn(s.localVelocity * 100.0f);
    // Negative when the car moves against the wall's normal, that is, into it; a car already
    // moving away keeps its velocity.
    const float into = velocity.dotProduct(n);
    float impactSpeed = 0.0f;
    if (into < 0.0f) {
        velocity -= n * into;
        impactSpeed = -into / 100.0f;
        const vector3df side = m_body.Turn({1.0f, 0.0f, 0.0f});
        const vector3df forward = m_body.Turn({0.0f, 0.0f, 1.0f});
        // Back into the car's frame and metres per second; the local Y component is left as it
        // was.
        s.localVelocity.X = velocity.dotProduct(side) / 100.0f;
        s.localVelocity.Z = velocity.dotProduct(forward) / 100.0f;
        m_body.driveVelocity = velocity;
    }
    const float impulseInto = m_body.impulseVelocity.dotProduct(n);
    if (impulseInto < 0.0f) {
        m_body.impulseVelocity -= n * impulseInto;
    }
    // A knock off the middle turns the car; the corner that took it springs.
    const vector3df lever = contact.point - m_body.position;
    // The vertical component of lever cross normal: zero when the push passes through the body's
    // position, with its sign giving the turning direction.
    const float moment = lever.Z * n.X - lever.X * n.Z;
    // With half the bounding radius as lever and an impact at 5 m/s this gives 0.5 * 5 * 0.01 =
    // 0.025 radians. A contact without approach speed sets the spin to zero, replacing what was
    // left of an earlier one, yet still counts as an impact.
    m_impactSpin = std::clamp(moment / std::max(box.boundingRadius, 1.0f) * impactSpeed * 0.01f, -0.1f, 0.1f);
    ++m_impactCount;
    s.stateFlags |= CCarDriveModel::kImpact;
    const float facing = std::fabs(n.dotProduct(box.GetForward()));
    // Facing is 1 for a head-on hit and 0 for a scrape along the side, so a head-on hit at 0.15
    // m/s already gives the full bump.
    m_wheels.Bump(box.ClosestGroundCorner(contact.point), std::min(1.0f, std::fabs(impactSpeed * facing) / 0.15f));
    // A turn that keeps the box in the wall is taken back.
    box.Update();
    SCarBoxContact again;
    if (!(anglesBeforeTurn == m_body.GetAngles()) && world.FindBoxContact(box, again)) {
        // Only the turn is undone; the push and the velocity changes stay.
        m_body.SetAngles(anglesBeforeTurn.X, anglesBeforeTurn.Y, anglesBeforeTurn.Z);
        box.Update();
    }
}

void CCarSimulation::UpdateDirectionChange() {
    const SCarDriveState& s = m_drive.GetState();
    const bool standing = std::fabs(s.bodySpeed) < 1.0f && std::fabs(s.driveWheelSpeed) < 1.0f;
    const bool brake = (s.driveFlags & CCarDriveModel::kBrakePedal) != 0;
    const bool accelerator = (s.driveFlags & CCarDriveModel::kAccelerator) != 0;
    // Ready after 500 ms, for example 25 steps of 20 ms, and it stays ready until neither branch
    // applies.
    if ((standing && brake) || (m_drive.IsReversing() && accelerator)) {
        m_directionChangeTimer += s.stepMs;
        m_directionChangeReady = m_directionChangeReady || m_directionChangeTimer > 499;
    } else if (s.bodySpeed < 0.0f && brake) {
        // Braking while still rolling backwards needs 1500 ms. Both branches share the timer, so a
        // car that comes to rest after 600 ms of this is ready on the next step.
        m_directionChangeTimer += s.stepMs;
        m_directionChangeReady = m_directionChangeReady || m_directionChangeTimer > 1499;
    } else {
        m_directionChangeTimer = 0;
        m_directionChangeReady = false;
    }
}
