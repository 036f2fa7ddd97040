// The cybertooth's locomotion easing, its choice of jump start, and its records: the named fields in stream
// order, and a record cut short refused.
#include "AI/CCybertoothAiComponent.h"

#include "Data/CDataStream.h"
#include "Objects/Records/CComponentCybertoothAi.h"
#include "Objects/Records/CComponentCybertoothAi_Config.h"

#include "tests/src/AI/SpiderTestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

namespace tests {
namespace {

using Cybertooth = CCybertoothAiComponent;
using vantor::core::vector3df;
// The tests here go from pure functions up to the whole component. StepLocomotion, JumpStartRow
// and GroundUpAxis are called as statics on plain values, so those cases need no object or level.
// The ground tests build an object from empty scene nodes, attach the tree, call OnSceneNodeLoaded
// and then ask for the alignment or the head point, with the floor and ramp supplied by collision
// data. The record test writes a record to a byte stream, checks the layout, and feeds whole and
// shortened copies back to the component.
constexpr float kFrameS = 0.033f;

// Round values that let each expectation be worked by hand. Every call returns a new record, so a
// case may overwrite fields without touching the next one. A speed of 250 lies midway between the
// walk factor 100 and the run factor 400.
CComponentCybertoothAi Tuning() {
    CComponentCybertoothAi data;
    data.turnRateWalk = 90.0f;
    data.turnRateRun = 270.0f;
    data.straighteningFactor = 2.0f;
    data.headingForNoAcceleration = 60.0f;
    data.acceleration = 300.0f;
    data.deceleration = 600.0f;
    data.walkSpeedFactor = 100.0f;
    data.runSpeedFactor = 400.0f;
    return data;
}

// The heading after one 33 ms frame from the start heading toward the target, at the speed value.
float HeadingAfterFrame(const CComponentCybertoothAi& data, float from, float to, float speed) {
    // The order is heading, target heading, speed, target speed. Giving the speed as its own
    // target holds it still, so only the heading moves.
    Cybertooth::SLocomotion motion{from, to, speed, speed};
    Cybertooth::StepLocomotion(data, motion, kFrameS);
    return motion.heading;
}

// The speed value gained in one 33 ms frame at the heading, from rest toward a far target.
float SpeedGainedInFrame(const CComponentCybertoothAi& data, float heading) {
    // The heading is its own target, so nothing turns. The target speed of 1000 is far above the
    // 9.9 that one frame can add at 300 per second, so the gain is not cut off at the target.
    Cybertooth::SLocomotion motion{heading, heading, 0.0f, 1000.0f};
    Cybertooth::StepLocomotion(data, motion, kFrameS);
    return motion.speed;
}

TEST(CybertoothLocomotion, TurnRateAndAccelerationFollowSpeedHeadingAndTuning) {
    enum class ECheck { ConstantTurnRate, StraighteningAsFast, FullAcceleration, NoAcceleration, WalkRateFinite };
    struct SCase {
        const char* name;
        ECheck check;
    };
    const SCase cases[] = {
        {"turn rate walk = turn rate run", ECheck::ConstantTurnRate},
        {"straightening factor 1", ECheck::StraighteningAsFast},
        {"heading 0", ECheck::FullAcceleration},
        {"|heading| >= field 28", ECheck::NoAcceleration},
        {"walk speed factor = run speed factor", ECheck::WalkRateFinite},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.name);
        CComponentCybertoothAi data = Tuning();
        switch (test.check) {
        case ECheck::ConstantTurnRate:
            data.turnRateRun = data.turnRateWalk;
            // The speeds lie below, at, between and above the two speed factors. With both rates
            // at 90 each must give 90 * 0.033 = 2.97 degrees, well short of the target 45.
            for (const float speed : {0.0f, 100.0f, 250.0f, 400.0f, 800.0f}) {
                EXPECT_NEAR(HeadingAfterFrame(data, 0.0f, 45.0f, speed), 90.0f * kFrameS, 1e-4f) << speed;
            }
            break;
        case ECheck::StraighteningAsFast:
            data.straighteningFactor = 1.0f;
            // Both steps start at 20 with the same speed, one back towards 0 and one further out
            // to 45; the signs are turned so that the two sizes compare. The start leaves room:
            // even the run rate doubled, 540 degrees per second, turns 17.82 in a frame and does
            // not reach 0.
            EXPECT_NEAR(HeadingAfterFrame(data, 20.0f, 0.0f, 250.0f) - 20.0f,
                        -HeadingAfterFrame(data, 20.0f, 45.0f, 250.0f) + 20.0f, 1e-4f);
            // With the factor 2 the way back is twice as fast, at any side.
            data.straighteningFactor = 2.0f;
            // The same comparison mirrored to the negative side, where straightening means a
            // growing heading. It fails if the way back is told by the sign of the turn instead of
            // by the distance from 0.
            EXPECT_NEAR(HeadingAfterFrame(data, -20.0f, 0.0f, 250.0f) + 20.0f,
                        2.0f * (-20.0f - HeadingAfterFrame(data, -20.0f, -45.0f, 250.0f)), 1e-4f);
            break;
        case ECheck::FullAcceleration:
            EXPECT_NEAR(SpeedGainedInFrame(data, 0.0f), 300.0f * kFrameS, 1e-4f);
            // The acceleration falls in a straight line with the heading: 30 of 60 leaves half of
            // 300, so the frame adds 150 * 0.033 = 4.95.
            EXPECT_NEAR(SpeedGainedInFrame(data, 30.0f), 150.0f * kFrameS, 1e-4f) << "half way to field 28";
            // A limit of 0 or below: full acceleration at heading 0 only.
            data.headingForNoAcceleration = 0.0f;
            // Heading 0 against a limit of 0 would be 0 / 0 if the share were taken as a plain
            // ratio, so this pair needs its own answer.
            EXPECT_NEAR(SpeedGainedInFrame(data, 0.0f), 300.0f * kFrameS, 1e-4f);
            EXPECT_EQ(SpeedGainedInFrame(data, 0.5f), 0.0f);
            break;
        case ECheck::NoAcceleration:
            // At the limit, at the limit on the other side, and beyond it. At 120 an unclamped
            // share would be 1 - 120 / 60 = -1 and would slow the body down instead of adding
            // nothing.
            for (const float heading : {60.0f, -60.0f, 120.0f}) {
                EXPECT_EQ(SpeedGainedInFrame(data, heading), 0.0f) << heading;
            }
            break;
        case ECheck::WalkRateFinite:
            // Equal factors leave a speed range of zero width, and blending the two turn rates
            // across it would divide by zero. The walk rate is expected at every speed tried, even
            // at 400, far above both factors.
            data.runSpeedFactor = data.walkSpeedFactor;
            for (const float speed : {0.0f, 100.0f, 400.0f}) {
                const float heading = HeadingAfterFrame(data, 0.0f, 45.0f, speed);
                EXPECT_TRUE(std::isfinite(heading));
                EXPECT_NEAR(heading, 90.0f * kFrameS, 1e-4f) << speed;
            }
            break;
        }
    }
    // Easing stops on its targets and decelerates at its own rate.
    const CComponentCybertoothAi data = Tuning();
    // Both targets are nearer than one frame's step: 1 degree against at least 2.97, and 10 of
    // speed against 600 * 0.033 = 19.8. The values must land exactly on the targets, hence the
    // exact comparisons.
    Cybertooth::SLocomotion motion{0.0f, 1.0f, 500.0f, 490.0f};
    Cybertooth::StepLocomotion(data, motion, kFrameS);
    EXPECT_EQ(motion.heading, 1.0f);
    EXPECT_EQ(motion.speed, 490.0f);
    motion = {0.0f, 0.0f, 500.0f, 0.0f};
    Cybertooth::StepLocomotion(data, motion, kFrameS);
    // The frame takes off 19.8 and leaves 480.2. Using the acceleration of 300 by mistake would
    // leave 490.1.
    EXPECT_NEAR(motion.speed, 500.0f - 600.0f * kFrameS, 1e-3f);
}

TEST(CybertoothJumps, TheStartClipFollowsTheHeightOfThePoint) {
    struct SCase {
        float dz;
        Cybertooth::ERow row;
    };
    // The limits 1 and -1 themselves still belong to the level jump; only a height past them, such
    // as 1.01 or -1.01, picks the up or down clip.
    for (const SCase test : {SCase{1.01f, Cybertooth::ROW_JUMP_UP_START}, SCase{5.0f, Cybertooth::ROW_JUMP_UP_START},
                             SCase{1.0f, Cybertooth::ROW_JUMP_START}, SCase{0.0f, Cybertooth::ROW_JUMP_START},
                             SCase{-1.0f, Cybertooth::ROW_JUMP_START},
                             SCase{-1.01f, Cybertooth::ROW_JUMP_DOWN_START}}) {
        EXPECT_EQ(Cybertooth::JumpStartRow(test.dz), test.row) << test.dz;
    }
    // The name table is indexed by the row enum, so a row added or moved in one but not in the
    // other shows up here.
    EXPECT_STREQ(Cybertooth::kRowNames[Cybertooth::ROW_JUMP_UP_START], "JumpUpStart");
    EXPECT_STREQ(Cybertooth::kRowNames[Cybertooth::ROW_JUMP_DOWN_START], "JumpDownStart");
    EXPECT_STREQ(Cybertooth::kRowNames[Cybertooth::ROW_JUMP_START], "JumpStart");
    EXPECT_STREQ(Cybertooth::kRowNames[Cybertooth::ROW_DEATH_FLAMES], "DeathFlames");
}

class CybertoothRecordTest : public SpiderTest {};

// Shares a body builder and an angle measure among the tests that need a scene tree and collision
// ground.
class CybertoothGroundTest : public SpiderTest {
protected:
    // A cybertooth facing +y with its pelvis 1 above its feet and, when asked, its neck 1.5 ahead of it.
    Cybertooth& MakeBody(const vector3df& at, bool withNeck) {
        CGameObject& object = MakeObject();
        auto* cybertooth = new Cybertooth(&object);
        object.AddComponent(cybertooth);
        const vantor::Ptr<vantor::scene::ISceneNode> root(new vantor::scene::CEmptySceneNode(0));
        const vantor::Ptr<vantor::scene::ISceneNode> pelvis(new vantor::scene::CEmptySceneNode(0));
        pelvis->setName("Bip01");
        pelvis->setPosition({0.0f, 0.0f, 1.0f});
        root->addChild(pelvis);
        if (withNeck) {
            const vantor::Ptr<vantor::scene::ISceneNode> neck(new vantor::scene::CEmptySceneNode(0));
            neck->setName("Bip01_Neck");
            // The neck hangs from the root, not from the pelvis, so this position is in the body's
            // own axes and the two nodes are level with each other.
            neck->setPosition({0.0f, 1.5f, 1.0f});
            root->addChild(neck);
        }
        object.AttachSceneNode(root);
        object.SetDirection({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
        object.SetPosition(at);
        // Called by hand once the tree is attached. The pose is not fixed by it: the head point
        // test turns its body after this call.
        cybertooth->OnSceneNodeLoaded();
        return *cybertooth;
    }
    static float DegreesBetween(const vector3df& a, const vector3df& b) {
        // Rounding can push the cosine of two parallel vectors just past 1, where acos gives NaN,
        // so it is clamped. Neither vector may have zero length.
        const float c = std::clamp(a.dotProduct(b) / (a.getLength() * b.getLength()), -1.0f, 1.0f);
        return std::acos(c) * 180.0f / std::numbers::pi_v<float>;
    }
};

TEST_F(CybertoothGroundTest, WithoutGroundOrNeckItStandsUprightAtItsHeight) {
    const vector3df rampNormal = vector3df(0.0f, -0.34202f, 0.93969f).normalize();
    // No ground under the pelvis (beyond the floor): upright, at the same height.
    Cybertooth& overNothing = MakeBody({150.0f, 0.0f, 5.0f}, true);
    // The body is first tilted by 20 degrees, so an upright result must come from AlignToGround
    // and not from the starting pose.
    overNothing.GetOwner()->SetUpDirection(rampNormal, {0.0f, 1.0f, 0.0f});
    overNothing.AlignToGround();
    EXPECT_LT(DegreesBetween(overNothing.GetOwner()->GetUpAxis(), {0.0f, 0.0f, 1.0f}), 0.01f);
    EXPECT_FLOAT_EQ(overNothing.GetOwner()->GetPosition().Z, 5.0f);

    // Without a neck node: upright, logged once however often it aligns.
    Cybertooth& headless = MakeBody({0.0f, 8.0f, 3.0f}, false);
    headless.GetOwner()->SetUpDirection(rampNormal, {0.0f, 1.0f, 0.0f});
    EXPECT_EQ(LinesWith("no \"Bip01\" or \"Bip01_Neck\"", [&] {
                  headless.AlignToGround();
                  headless.AlignToGround();
              }),
              1);
    EXPECT_LT(DegreesBetween(headless.GetOwner()->GetUpAxis(), {0.0f, 0.0f, 1.0f}), 0.01f);
}

// The ramp is a second static collision object beside the floor's. Written in the cars' winding alone, the world's
// rays (which pass over faces seen from their backs) would miss it from above: it is written with both windings.
TEST_F(CybertoothGroundTest, OnATwentyDegreeRampItTiltsToTheRampAndStandsOnIt) {
    const float slope = std::tan(20.0f * std::numbers::pi_v<float> / 180.0f);
    const float length = 20.0f;
    // The file must exist before LoadSceneNode below. It is the .col beside the .bdae that the
    // record names. The ramp rises tan(20°) * 20, about 7.28, over its length.
    WriteData("props/ramp.col", WriteCollisionMesh({WithBothWindings(MakeRampGroup("ramp", 5.0f, length, length * slope, 0))}));
    // The component is given the record's address, so the record has to outlive it.
    CComponentCollision& record = Keep(CComponentCollision{});
    record.modelFile = "props/ramp.bdae";
    record.isStatic = true;
    CGameObject& ramp = MakeObject(2);
    AddComponent<CCollisionComponent>(ramp, COMPONENT_COLLISION, &record);
    ramp.Init(nullptr);
    ramp.LoadSceneNode();

    vector3df hit;
    vector3df normal;
    // A bare ray proves the ramp is in the level before the body relies on it; otherwise a missing
    // ramp would look like a fault of the alignment. At y = 8 the surface lies at about 2.91. The
    // hit point is used again below.
    ASSERT_TRUE(level.RayCast({0.0f, 8.0f, 5.0f}, {0.0f, 0.0f, -5.0f}, hit, normal, 1, 2)) << "a level ray meets it";
    EXPECT_NEAR(hit.Z, 8.0f * slope, 1e-3f);
    const vector3df rampNormal = vector3df(0.0f, -std::sin(20.0f * std::numbers::pi_v<float> / 180.0f),
                                           std::cos(20.0f * std::numbers::pi_v<float> / 180.0f));
    EXPECT_LT(DegreesBetween(normal, rampNormal), 0.01f);

    // Standing upright half a unit above the ramp, facing up it: tilted to it and set on it.
    Cybertooth& body = MakeBody({0.0f, 8.0f, 8.0f * slope + 0.5f}, true);
    body.AlignToGround();
    const CGameObject& owner = *body.GetOwner();
    EXPECT_LT(DegreesBetween(owner.GetUpAxis(), rampNormal), 1.0f);
    // A zero product with the normal puts the position anywhere on the ramp's plane, so the check
    // does not demand that the body stays exactly over the ray's hit.
    EXPECT_NEAR(rampNormal.dotProduct(owner.GetPosition() - hit), 0.0f, 1e-3f) << "on the ramp's plane";
    // Facing up a 20 degree slope leaves cos(20°), about 0.94, along y, which is why the bound is
    // 0.9 and not nearer 1.
    EXPECT_GT(owner.GetForwardAxis().Y, 0.9f) << "still facing up the ramp";
}

TEST_F(CybertoothGroundTest, TheHeadPointFollowsTheNeckThroughItsBonesAndTurnsWithTheBody) {
    CGameObject& object = MakeObject();
    auto* cybertooth = new Cybertooth(&object);
    object.AddComponent(cybertooth);
    const vantor::Ptr<vantor::scene::ISceneNode> root(new vantor::scene::CEmptySceneNode(0));
    const vantor::Ptr<vantor::scene::ISceneNode> pelvis(new vantor::scene::CEmptySceneNode(0));
    pelvis->setName("Bip01");
    pelvis->setPosition({0.0f, 0.0f, 1.0f});
    root->addChild(pelvis);
    const vantor::Ptr<vantor::scene::ISceneNode> neck(new vantor::scene::CEmptySceneNode(0));
    neck->setName("Bip01_Neck");
    // Here the neck is a child of the pelvis, so the heights add up: 1 + 0.2 = 1.2. Reading the
    // neck's own position alone would give 0.2.
    neck->setPosition({0.0f, 1.5f, 0.2f});
    pelvis->addChild(neck);
    object.AttachSceneNode(root);
    object.SetPosition({2.0f, 3.0f, 0.0f});
    cybertooth->OnSceneNodeLoaded();
    // Facing +y the neck lies 1.5 ahead and 1.2 up; turned to face +x, ahead is +x.
    object.SetDirection({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    // From the position (2, 3, 0) the 1.5 ahead goes to y, giving 4.5; after the turn below it
    // goes to x, giving 3.5. No reload comes between, so the point must follow the current pose.
    EXPECT_LT(cybertooth->HeadPoint().getDistanceFrom({2.0f, 4.5f, 1.2f}), 1e-4f);
    object.SetDirection({1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    EXPECT_LT(cybertooth->HeadPoint().getDistanceFrom({3.5f, 3.0f, 1.2f}), 1e-4f);
}

TEST(CybertoothGround, TheUpAxisStandsAcrossThePelvisToNeckLine) {
    const vector3df pelvis(0.0f, 0.0f, 0.0f);
    const vector3df normal(0.0f, 0.0f, 1.0f);
    // Neck 2 ahead and 1 higher: up is perpendicular to that line, leaning back.
    const vector3df up = Cybertooth::GroundUpAxis(pelvis, normal, true, {0.0f, 2.0f, 1.0f});
    // For the line (0, 2, 1) the unit vector across it is (0, -1, 2) / sqrt(5), about (0, -0.45,
    // 0.89). Its opposite is perpendicular too, so the signs of Z and Y are checked as well.
    EXPECT_NEAR(up.dotProduct(vector3df(0.0f, 2.0f, 1.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(up.getLength(), 1.0f, 1e-5f);
    EXPECT_GT(up.Z, 0.0f);
    EXPECT_LT(up.Y, 0.0f);
    // The neck ray missed, or the neck stands right above the pelvis: the pelvis normal holds.
    const vector3df tilted = vector3df(0.0f, -1.0f, 2.0f).normalize();
    // The normal is slanted on purpose: with a vertical one, falling back to the pelvis normal
    // could not be told from falling back to straight up.
    EXPECT_LT((Cybertooth::GroundUpAxis(pelvis, tilted, false, {}) - tilted).getLength(), 1e-5f);
    EXPECT_LT((Cybertooth::GroundUpAxis(pelvis, tilted, true, {0.0f, 0.0f, 1.0f}) - tilted).getLength(), 1e-5f);
}

TEST_F(CybertoothRecordTest, FieldsLieInStreamOrderAndACutRecordIsRefused) {
    CComponentCybertoothAi whole;
    // The values differ from one another, and one flag is false while the other is true, so a
    // field written in the wrong place is noticed.
    whole.ringRadiusMin = 1.5f;
    whole.sideFlipPercent = 80;
    whole.jumpDistanceMax = 12.0f;
    whole.walkSpeedFactor = 284.0f;
    whole.jumpAtTarget = false;
    whole.noticePlayer = true;
    CDataStream written(256);
    whole.Write(written);
    // The length is passed because the record holds zero bytes, at which a plain C string would
    // end.
    std::string bytes(written.GetData(), static_cast<size_t>(written.GetSize()));
    // Six floats, the flip percent, 26 floats and two flags.
    ASSERT_EQ(bytes.size(), 6u * 4 + 4 + 26u * 4 + 2);
    // The stream stores words big-endian.
    const auto wordAt = [&](size_t at) {
        uint32_t word = 0;
        for (size_t i = 0; i < 4; ++i) {
            // The cast to unsigned keeps a byte of 0x80 or more from being sign-extended over the
            // bytes already gathered. The int 80 is read from 00 00 00 50.
            word = (word << 8) | static_cast<uint8_t>(bytes[at + i]);
        }
        return word;
    };
    const auto floatBits = [](float value) {
        uint32_t word = 0;
        std::memcpy(&word, &value, 4);
        return word;
    };
    EXPECT_EQ(wordAt(0), floatBits(1.5f));
    EXPECT_EQ(wordAt(24), 80u) << "the flip percent is an int after six floats";
    EXPECT_EQ(wordAt(28), floatBits(12.0f)) << "field 8, the farthest jump";
    // The floats after the percent start at 28, so the last of the 26 is at 28 + 100 = 128 and the
    // flags follow at 132 and 133.
    EXPECT_EQ(wordAt(28 + 25 * 4), floatBits(284.0f)) << "field 33, the walk speed factor, last of the floats";
    EXPECT_EQ(bytes[132], 0);
    EXPECT_EQ(bytes[133], 1) << "field 35, notice the player";

    // The cuts leave nothing at all, the six floats without the percent, and everything but the
    // two flags. Even the last, two bytes short, must be refused whole.
    for (const size_t cut : {size_t{0}, size_t{24}, size_t{132}}) {
        CGameObject& object = MakeObject();
        auto* cybertooth = new Cybertooth(&object);
        object.AddComponent(cybertooth);
        CDataStream stream(bytes.data(), static_cast<int>(cut), false);
        EXPECT_EQ(LinesWith("cut short", [&] { cybertooth->CreateData(&stream); }), 1) << cut;
        EXPECT_EQ(cybertooth->GetCybertoothData(), nullptr);
        EXPECT_EQ(LinesWith("inert", [&] { cybertooth->Init(); }), 1);
        // The component has no data now. These calls carry no expectation of their own; they pass
        // by returning without touching the absent record.
        cybertooth->Update(33);
        cybertooth->PlayNamedState("Idle");
    }
    CGameObject& object = MakeObject();
    auto* cybertooth = new Cybertooth(&object);
    object.AddComponent(cybertooth);
    CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    cybertooth->CreateData(&stream);
    // The same bytes uncut are accepted, so the refusals above come from the length alone. The
    // test stops here on null because the next lines read through the pointer.
    ASSERT_NE(cybertooth->GetCybertoothData(), nullptr);
    EXPECT_EQ(cybertooth->GetCybertoothData()->sideFlipPercent, 80);
    EXPECT_TRUE(cybertooth->GetCybertoothData()->noticePlayer);

    // The configuration: one int, the start patrol point.
    CComponentCybertoothAi_Config config;
    config.patrolPointId = 7;
    CDataStream configBytes(16);
    config.Write(configBytes);
    EXPECT_EQ(configBytes.GetSize(), 4);
}

} // namespace
} // namespace tests
