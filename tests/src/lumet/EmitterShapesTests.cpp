// Emitter shapes: where newborn particles start, how many random numbers each draws, and their records.
#include "lumet/EmitterShapes.h"

#include "Data/CDataStream.h"

#include "vantor/os/Randomizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using lumet::CBoxShape;
using lumet::CCylinderShape;
using lumet::CPointShape;
using lumet::CRingShape;
using lumet::CSphereShape;
using vantor::core::vector3df;
using vantor::os::Randomizer;

// How many numbers of the engine generator the call draws.
int DrawsOf(const std::function<void()>& call) {
    // The call and the replay start from the same seed, so the number that follows the call marks
    // its place in the sequence. After a call that draws two numbers, next is the third one, and
    // the replay passes over two others before it matches at draws 2. A call that draws nothing
    // matches at once and gives 0.
    constexpr int32_t kSeed = 12345;
    Randomizer::setSeed(kSeed);
    call();
    const int32_t next = Randomizer::rand();
    Randomizer::setSeed(kSeed);
    // The replay compares 16 numbers, so counts of 0 to 15 can be told; a longer call ends in -1.
    for (int draws = 0; draws < 16; ++draws) {
        if (Randomizer::rand() == next) {
            return draws;
        }
    }
    return -1;
}

// A shape filled from the record of the given floats.
template <class Shape, class... Args> vantor::Ptr<Shape> ReadShape(std::initializer_list<float> record, Args... args) {
    CDataStream stream(64);
    for (const float value : record) {
        stream.WriteFloat(value);
    }
    // Writing has moved the position to the end of the record, and Read has to start at its first
    // float.
    stream.SetPosition(0);
    vantor::Ptr<Shape> shape(new Shape(args...));
    shape->Read(stream);
    EXPECT_EQ(stream.GetPosition(), static_cast<int>(record.size() * 4)) << "the record is consumed exactly";
    return shape;
}

TEST(EmitterShapesTest, FactoryMakesEveryKindAndNothingElse) {
    for (int kind = 0; kind <= 4; ++kind) {
        const vantor::Ptr<lumet::IEmitterShape> shape(lumet::CreateEmitterShape(kind));
        ASSERT_NE(shape, nullptr) << kind;
        EXPECT_EQ(shape->GetType(), kind);
    }
    // The numbers just outside the range 0 to 4 on both sides give null.
    EXPECT_EQ(lumet::CreateEmitterShape(5), nullptr);
    EXPECT_EQ(lumet::CreateEmitterShape(-1), nullptr);
}

TEST(EmitterShapesTest, BoxReadsCentreAndSizeAndDrawsOnlyForWideAxes) {
    // The centre is (1, 2, 3) and the size (4, 0, 6). The extents hold the three minima, then the
    // three maxima, each half a size from the centre: x runs from 1 - 2 = -1 to 1 + 2 = 3, y stays
    // at 2, and z runs from 0 to 6.
    const auto box = ReadShape<CBoxShape>({1, 2, 3, 4, 0, 6}, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f);
    const float* e = box->GetExtents();
    EXPECT_FLOAT_EQ(e[0], -1);
    EXPECT_FLOAT_EQ(e[1], 2);
    EXPECT_FLOAT_EQ(e[2], 0);
    EXPECT_FLOAT_EQ(e[3], 3);
    EXPECT_FLOAT_EQ(e[4], 2);
    EXPECT_FLOAT_EQ(e[5], 6);
    vector3df point;
    EXPECT_EQ(DrawsOf([&] { box->GetPoint(point); }), 2) << "the y axis has size 0";
    for (int i = 0; i < 200; ++i) {
        box->GetPoint(point);
        EXPECT_EQ(point.Y, 2.0f);
        EXPECT_GE(point.X, -1.0f);
        EXPECT_LE(point.X, 3.0f);
        EXPECT_GE(point.Z, 0.0f);
        EXPECT_LE(point.Z, 6.0f);
    }
}

TEST(EmitterShapesTest, PointsLieWithinTheirShapes) {
    const vector3df centre(1, 2, 3);
    const auto point = ReadShape<CPointShape>({1, 2, 3});
    const auto sphere = ReadShape<CSphereShape>({1, 2, 3, 2, 5});
    const auto ring = ReadShape<CRingShape>({1, 2, 3, 2, 5});
    const auto cylinder = ReadShape<CCylinderShape>({1, 2, 3, 2, 5, 4});
    vector3df p;
    for (int i = 0; i < 500; ++i) {
        point->GetPoint(p);
        EXPECT_EQ(p, centre);
        sphere->GetPoint(p);
        // The tolerance absorbs float rounding, since the distance is worked out again from the
        // rounded coordinates.
        EXPECT_GE(p.getDistanceFrom(centre), 2.0f - 1e-4f);
        EXPECT_LE(p.getDistanceFrom(centre), 5.0f + 1e-4f);
        ring->GetPoint(p);
        EXPECT_EQ(p.Z, 3.0f) << "a ring is flat at the centre's z";
        EXPECT_GE(p.getDistanceFrom(centre), 2.0f - 1e-4f);
        EXPECT_LE(p.getDistanceFrom(centre), 5.0f + 1e-4f);
        cylinder->GetPoint(p);
        // The cylinder stands on its centre instead of reaching to both sides of it: z starts at 3
        // and stays below 3 + 4 = 7.
        EXPECT_GE(p.Z, 3.0f);
        EXPECT_LT(p.Z, 7.0f);
    }
    EXPECT_EQ(DrawsOf([&] { sphere->GetPoint(p); }), 4);
    EXPECT_EQ(DrawsOf([&] { ring->GetPoint(p); }), 3);
    EXPECT_EQ(DrawsOf([&] { cylinder->GetPoint(p); }), 4);
    EXPECT_EQ(DrawsOf([&] { point->GetPoint(p); }), 0);
}

TEST(EmitterShapesTest, EqualRadiiAndAFlatCylinderTakeTheMinimumRadiusAndNoHeight) {
    const vector3df centre(1, 2, 3);
    const auto sphere = ReadShape<CSphereShape>({1, 2, 3, 2, 2});
    const auto cylinder = ReadShape<CCylinderShape>({1, 2, 3, 2, 2, 0});
    vector3df p;
    for (int i = 0; i < 50; ++i) {
        sphere->GetPoint(p);
        EXPECT_NEAR(p.getDistanceFrom(centre), 2.0f, 1e-4f);
        cylinder->GetPoint(p);
        // With z fixed at the centre's, the distance checked next is the radius in the xy plane
        // alone.
        EXPECT_EQ(p.Z, 3.0f);
        EXPECT_NEAR(p.getDistanceFrom(centre), 2.0f, 1e-4f);
        EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y));
    }
}

} // namespace
