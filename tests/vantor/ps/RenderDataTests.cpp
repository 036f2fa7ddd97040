/*
 * Checks the building blocks of particle render data on plain arrays, with neither a particle
 * system nor a driver. Measuring comes first: it stores each particle's squared camera distance
 * and reorders the array from far to near. The fades then turn that distance into a baked alpha,
 * while the camera frame and the particle's size, spin and tile give the billboard corners. Baking
 * joins these into raw vertex memory, one slot of four vertices per particle. Mesh orientation and
 * the repeated index lists are tested apart from that path.
 */
#include "vantor/ps/GNPSParticle.h"
#include "vantor/ps/PBakeGeometry.h"
#include "vantor/ps/PBillboardBake.h"
#include "vantor/ps/PParticleIndices.h"
#include "vantor/ps/PRenderFades.h"
#include "vantor/ps/SParticle.h"
#include "vantor/video/CNullBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace vantor::ps;
using vantor::core::matrix4;
using vantor::core::vector3df;

// Compares by component with a tolerance, since rotations and scaled axes carry rounding errors
// that an exact comparison would reject.
void expectNear(const vector3df& actual, const vector3df& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.X, expected.X, tolerance);
    EXPECT_NEAR(actual.Y, expected.Y, tolerance);
    EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}

struct FadeCase {
    // Plain distances, as a user would set them; the test squares the particle's distance before
    // the call because apply expects it squared.
    float inStart, inEnd, outStart, outEnd, distance;
    uint8_t alpha, expected;
};

// Inside a band the result is truncated, not rounded: 3 × 255 / 8 = 95.6 gives 95, and 175 × 255 /
// 300 = 148.75 gives 148. Outside the bands the alpha is either 0 or left as it was, as with 200
// and 77.
TEST(RenderFades, BandsScaleAlphaBySquaredDistance) {
    constexpr float kLimit = SRenderFades::kViewDistanceLimit;
    const FadeCase cases[] = {
        {1.0f, 3.0f, kLimit, kLimit, 2.0f, 255, 95},  // (4 - 1) * 255 / (9 - 1)
        {0.0f, 0.0f, 10.0f, 20.0f, 30.0f, 255, 0},    // beyond the end of the fade-out
        {0.0f, 0.0f, 10.0f, 20.0f, 15.0f, 255, 148},  // (225 - 400) * 255 / (100 - 400)
        {1.0f, 3.0f, kLimit, kLimit, 0.5f, 255, 0},   // nearer than the fade-in start
        {1.0f, 3.0f, 10.0f, 20.0f, 5.0f, 200, 200},   // between the bands
        {0.0f, 0.0f, kLimit, kLimit, 1e6f, 77, 77},   // defaults: no fade at all
    };
    for (const FadeCase& c : cases) {
        SRenderFades fades{c.inStart, c.inEnd, c.outStart, c.outEnd};
        EXPECT_EQ(fades.apply(c.distance * c.distance, c.alpha), c.expected) << "distance " << c.distance;
    }
}

TEST(RenderFades, NegativeOrHugeFadeOutBecomesTheLimit) {
    // One edge is negative and the other so large that its square no longer fits a float, which
    // matters because the bands work on squared distances.
    SRenderFades fades{0.0f, 0.0f, -1.0f, 3e38f};
    fades.clampToLimit();
    EXPECT_EQ(fades.FadeOutStart, SRenderFades::kViewDistanceLimit);
    EXPECT_EQ(fades.FadeOutEnd, SRenderFades::kViewDistanceLimit);
    // With the fade-in edges at 0 and the fade-out edges at the limit, no band is left to apply.
    EXPECT_FALSE(fades.active());
}

// The faded alpha goes to the baked colour; the particle keeps its own, so a still particle inside a band
// shows the same alpha in every frame rather than fading further each update.
TEST(RenderFades, StillParticleKeepsItsAlphaAcrossUpdates) {
    SRenderFades fades{1.0f, 3.0f, SRenderFades::kViewDistanceLimit, SRenderFades::kViewDistanceLimit};
    std::vector<GNPSParticle> particles(1);
    particles[0].position.set(0.0f, 0.0f, 2.0f);
    std::vector<uint32_t> baked;
    for (int frame = 0; frame < 10; ++frame) {
        measureAndSort(particles.data(), particles.data() + 1, vector3df());
        // The particle's colour goes in by value and the faded one comes back, so each frame
        // starts again from alpha 255. The squared distance is 4, and 95 is 0x5F in the top byte.
        baked.push_back(fades.applyToColor(particles[0].cameraDistanceSq, particles[0].color));
    }
    for (uint32_t color : baked) {
        EXPECT_EQ(color, 0x5FFFFFFFu); // alpha 95, colour bits untouched
    }
    EXPECT_EQ(particles[0].color, 0xFFFFFFFFu);
}

// Blended particles must be drawn from far to near, hence the descending order. The box must cover
// the particles' extent as well as their centres.
TEST(RenderUpdate, SortsFarToNearAndBoundsTheParticles) {
    std::vector<SParticle> particles(3);
    const float distances[] = {1.0f, 3.0f, 2.0f};
    for (int i = 0; i < 3; ++i) {
        particles[i].position.set(distances[i], 0.0f, 0.0f);
        particles[i].size = 0.5f;
    }
    const vantor::core::aabbox3df box = measureAndSort(particles.data(), particles.data() + 3, vector3df());
    EXPECT_EQ(particles[0].position.X, 3.0f);
    EXPECT_EQ(particles[1].position.X, 2.0f);
    EXPECT_EQ(particles[2].position.X, 1.0f);
    EXPECT_EQ(particles[0].cameraDistanceSq, 9.0f);
    // An SParticle reaches half its size to each side: 1 - 0.25 = 0.75 at the near end and 3 +
    // 0.25 = 3.25 at the far end.
    expectNear(box.MinEdge, vector3df(0.75f, -0.25f, -0.25f));
    expectNear(box.MaxEdge, vector3df(3.25f, 0.25f, 0.25f));
}

TEST(RenderUpdate, CameraPositionIsWhatTheViewTakesToTheOrigin) {
    matrix4 view;
    // Elements 12 to 14 hold the translation. Without a rotation, the point that a shift by (-1,
    // -2, -3) brings to the origin is (1, 2, 3).
    view[12] = -1.0f;
    view[13] = -2.0f;
    view[14] = -3.0f;
    expectNear(cameraPositionOf(view), vector3df(1.0f, 2.0f, 3.0f));
}

// A camera looking down -Z with +Y up: the frame's half axes are the screen's x and y halves.
SBillboardFrame screenFrame() {
    // A default matrix4 is the identity, so the camera sits at the origin and world axes equal
    // screen axes. Half axes of 0.5 make a particle of size 1 one unit wide.
    matrix4 view;
    return makeBillboardFrame(view, matrix4(), {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0.5f, 0}, false, false);
}

TEST(BillboardGeometry, UnspunGNPSCornersAreTheFrameAxesScaled) {
    GNPSParticle particle;
    particle.size.set(2.0f, 4.0f, 1.0f);
    const SBillboardCorners corners = billboardCorners(screenFrame(), particle, false);
    // Size scales the half axes to A = (1, 0, 0) and B = (0, 2, 0). The corners run -A + B, -A -
    // B, A - B, A + B, which is the order the quad's indices rely on.
    expectNear(corners.corner[0], vector3df(-1.0f, 2.0f, 0.0f));
    expectNear(corners.corner[1], vector3df(-1.0f, -2.0f, 0.0f));
    expectNear(corners.corner[2], vector3df(1.0f, -2.0f, 0.0f));
    expectNear(corners.corner[3], vector3df(1.0f, 2.0f, 0.0f));
    // The corners are relative to the particle's centre, and an unspun particle needs no shift of
    // that centre.
    expectNear(corners.positionOffset, vector3df());
}

TEST(BillboardGeometry, TileRectangleGivesTheTextureCorners) {
    GNPSParticle particle;
    // Left, top, right, bottom: corner 0 takes the first pair and corner 2 the second.
    const float tile[4] = {0.5f, 0.0f, 1.0f, 0.5f};
    std::copy(tile, tile + 4, particle.texRect);
    const SBillboardCorners corners = billboardCorners(screenFrame(), particle, false);
    EXPECT_EQ(corners.texCoord[0][0], 0.5f);
    EXPECT_EQ(corners.texCoord[0][1], 0.0f);
    EXPECT_EQ(corners.texCoord[2][0], 1.0f);
    EXPECT_EQ(corners.texCoord[2][1], 0.5f);
    SParticle p;
    // An SParticle has its corners on the whole texture: corner 1 is at the bottom left (0, 1) and
    // corner 3 at the top right (1, 0).
    const SBillboardCorners fixed = billboardCorners(screenFrame(), p, false);
    EXPECT_EQ(fixed.texCoord[1][1], 1.0f);
    EXPECT_EQ(fixed.texCoord[3][0], 1.0f);
}

TEST(BillboardGeometry, SpinAxisSignTurnsTheOtherWay) {
    GNPSParticle particle;
    particle.size.set(1.0f, 1.0f, 1.0f);
    particle.spinAngle = 3.14159265f / 2.0f;
    // The axis lies along X, yet the quad turns in its own plane; here the sign of the axis
    // decides the direction.
    particle.spinAxis.set(1.0f, 0.0f, 0.0f);
    const SBillboardCorners positive = billboardCorners(screenFrame(), particle, false);
    particle.spinAxis.set(-1.0f, 0.0f, 0.0f);
    const SBillboardCorners negative = billboardCorners(screenFrame(), particle, false);
    // A quarter turn about the face normal: corner 3 (+x, +y) goes to (-x, +y) one way and (+x, -y) the other.
    expectNear(positive.corner[3], vector3df(-0.5f, 0.5f, 0.0f));
    expectNear(negative.corner[3], vector3df(0.5f, -0.5f, 0.0f));
}

TEST(GenericGeometry, PParticleMovingAlongZIsNotTurned) {
    SParticle particle;
    particle.velocity.set(0.0f, 0.0f, 5.0f);
    SGenericOrientation orientation;
    orientParticle(orientation, particle);
    // The alignment turns the template's +Z onto the direction of motion, so motion along +Z needs
    // no turn, whatever the speed.
    EXPECT_TRUE(orientation.alignment.isIdentity());
    // Turning onto +X takes the template's +Z axis there.
    particle.velocity.set(2.0f, 0.0f, 0.0f);
    // The same orientation object is used again: the call replaces the earlier alignment rather
    // than adding to it.
    orientParticle(orientation, particle);
    expectNear(orientation.alignment.rotateVect(vector3df(0, 0, 1)), vector3df(1, 0, 0));
}

TEST(GenericGeometry, SingularOrMissingWorldMatrixActsAsIdentity) {
    matrix4 flat;
    // A zero on the diagonal of an identity matrix makes its determinant zero.
    flat[0] = 0.0f; // no inverse
    EXPECT_TRUE(usableMatrix(&flat).isIdentity());
    EXPECT_TRUE(usableMatrix(nullptr).isIdentity());
    SGenericOrientation orientation;
    orientation.world = usableMatrix(&flat);
    SParticle particle;
    particle.size = 2.0f;
    particle.position.set(1.0f, 1.0f, 1.0f);
    // With the identity in place of the flat matrix, the vertex is scaled by 2 and then moved: (2,
    // 0, 0) + (1, 1, 1) = (3, 1, 1).
    expectNear(placeVertex(orientation, particle, vector3df(1, 0, 0)), vector3df(3, 1, 1));
}

TEST(GenericGeometry, GNPSAlignsUpToVelocityOnlyWithAnUpVector) {
    GNPSParticle particle;
    particle.velocity.set(1.0f, 0.0f, 0.0f);
    particle.size.set(1.0f, 1.0f, 1.0f);
    SGenericOrientation orientation;
    SGenericAlignment settings;
    // The velocity is not zero here, so the missing up vector alone keeps the alignment at
    // identity.
    orientParticle(orientation, particle, settings); // no up vector: nothing to align
    EXPECT_TRUE(orientation.alignment.isIdentity());
    const vector3df up(0.0f, 1.0f, 0.0f);
    // The settings hold a pointer, so the vector must live as long as they are used.
    settings.upVector = &up;
    orientParticle(orientation, particle, settings);
    const vector3df turned = orientation.alignment.rotateVect(up);
    EXPECT_NEAR(std::fabs(turned.X), 1.0f, 1e-5f); // the up axis lies along the motion
    // Exactly parallel vectors: the clamped arccos gives a finite result.
    particle.velocity.set(0.0f, 3.0f, 0.0f);
    orientParticle(orientation, particle, settings);
    // Rounding can push the cosine of parallel vectors just above 1, where arccos gives NaN and
    // would spoil the whole matrix.
    EXPECT_TRUE(std::isfinite(orientation.alignment[0]));
}

} // namespace

namespace {

using vantor::Ptr;
using vantor::video::CNullBuffer;
using vantor::ps::buildParticleIndices;
using vantor::ps::cappedParticleCount;

// Two triangles that share the diagonal from corner 0 to corner 2.
const uint16_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

// Starts with no memory, so the first build has to allocate.
Ptr<CNullBuffer> emptyIndexBuffer() {
    return Ptr<CNullBuffer>(new CNullBuffer(vantor::video::EBT_INDEX, vantor::video::EBU_STATIC, 0u, nullptr, true));
}

TEST(ParticleIndices, QuadsRepeatPerParticleAndRebuildOnlyWhenTooSmall) {
    Ptr<CNullBuffer> buffer = emptyIndexBuffer();
    buildParticleIndices(*buffer, kQuadIndices, 6, 4, 3);
    // Three particles of six 16-bit indices: 36 bytes.
    ASSERT_EQ(buffer->getSize(), 3u * 6u * 2u);
    const auto* indices = reinterpret_cast<const uint16_t*>(buffer->getClientData());
    // Particle p repeats the quad's list with 4 × p added, so its indices point at its own four
    // vertices.
    const uint16_t expected[18] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11};
    EXPECT_TRUE(std::equal(expected, expected + 18, indices));

    const uint8_t* before = buffer->getClientData();
    buildParticleIndices(*buffer, kQuadIndices, 6, 4, 2); // fewer: unchanged
    // An unchanged pointer shows that the larger list was kept: its leading part already serves
    // fewer particles.
    EXPECT_EQ(buffer->getClientData(), before);
    EXPECT_EQ(buffer->getSize(), 36u);

    buildParticleIndices(*buffer, kQuadIndices, 6, 4, 5); // more: rebuilt
    EXPECT_EQ(buffer->getSize(), 5u * 6u * 2u);
    indices = reinterpret_cast<const uint16_t*>(buffer->getClientData());
    // The last index of the fifth particle: 4 × 4 vertices before it, plus corner 3.
    EXPECT_EQ(indices[4 * 6 + 5], 16 + 3);
}

TEST(ParticleIndices, CountIsCappedSoIndicesFitSixteenBits) {
    struct Case {
        int32_t requested;
        uint32_t vertices;
        int32_t expected;
    };
    // The cap is 65536 divided by the vertices per particle: 65536 / 4 = 16384. A mesh without
    // vertices must not lead to a division by zero, so its request passes unchanged, and a
    // negative request becomes 0.
    const Case cases[] = {{20000, 4, 16384}, {100, 4, 100}, {70000, 1, 65536}, {10, 0, 10}, {-3, 4, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(cappedParticleCount(c.requested, c.vertices), c.expected) << c.requested << " x " << c.vertices;
    }
    Ptr<CNullBuffer> buffer = emptyIndexBuffer();
    // The builder applies the cap itself, so a caller may ask for 20000 and must expect fewer.
    buildParticleIndices(*buffer, kQuadIndices, 6, 4, 20000);
    EXPECT_EQ(buffer->getSize(), 16384u * 6u * 2u);
    const auto* indices = reinterpret_cast<const uint16_t*>(buffer->getClientData());
    EXPECT_EQ(indices[16384 * 6 - 1], 65535); // the last index of the last particle: no wrap
}

} // namespace

namespace {

using namespace vantor::ps;
using vantor::core::vector3df;

// position (12 bytes), texture coordinate (8), colour (4): 24 bytes a vertex.
constexpr SBakeLayout kLayout{24, 0, -1, 12, 20};

// Must agree with kLayout: position at byte 0, texture coordinate at 12, colour at 20.
struct BakedVertex {
    float position[3];
    float uv[2];
    uint32_t color;
};
static_assert(sizeof(BakedVertex) == 24);

TEST(BillboardBake, WritesSortedSlotsAndKeepsInvisibleOnes) {
    std::vector<GNPSParticle> particles(3);
    const float distances[] = {1.0f, 3.0f, 2.0f};
    for (int i = 0; i < 3; ++i) {
        particles[i].position.set(0.0f, 0.0f, -distances[i]);
        particles[i].size.set(1.0f, 1.0f, 1.0f);
    }
    particles[0].color = 0x00FF0000u; // alpha 0: invisible, but it keeps its slot
    // Comes after the positions are set and before the bake, which writes slots in array order.
    // The invisible particle is the nearest and so ends up last, in vertices 8 to 11.
    measureAndSort(particles.data(), particles.data() + 3, vector3df());
    matrix4 view;
    const SBillboardFrame frame = makeBillboardFrame(view, matrix4(), {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0.5f, 0},
                                                     false, false);
    // Values that no computed corner here would have, so a vertex copied from the template can be
    // told from a baked one.
    std::vector<BakedVertex> templ(4, BakedVertex{{9, 9, 9}, {7, 7}, 0x12345678u});
    std::vector<BakedVertex> out(12);
    const uint32_t baked =
        bakeBillboards(particles.data(), 3, frame, SRenderFades{}, false, kLayout,
                       reinterpret_cast<const uint8_t*>(templ.data()), reinterpret_cast<uint8_t*>(out.data()),
                       static_cast<uint32_t>(out.size() * sizeof(BakedVertex)));
    // The result counts slots, with the invisible particle included, so it can serve as the number
    // of particles to draw.
    ASSERT_EQ(baked, 3u);
    EXPECT_FLOAT_EQ(out[0].position[2], -3.0f); // far first
    EXPECT_FLOAT_EQ(out[4].position[2], -2.0f);
    EXPECT_FLOAT_EQ(out[0].position[0], -0.5f); // corner 0: -A + B
    EXPECT_FLOAT_EQ(out[0].position[1], 0.5f);
    EXPECT_EQ(out[2].uv[0], 1.0f);
    EXPECT_EQ(out[0].color, 0xFFFFFFFFu);
    for (int i = 8; i < 12; ++i) { // the near, invisible one: template vertices
        EXPECT_EQ(out[i].position[0], 9.0f);
        EXPECT_EQ(out[i].color, 0x12345678u);
    }
}

TEST(BillboardBake, NeverWritesPastTheBuffer) {
    std::vector<SParticle> particles(5);
    std::vector<BakedVertex> templ(4, BakedVertex{});
    // Filled with a marker byte, so that a write beyond the size passed in shows in the last ten
    // bytes.
    std::vector<uint8_t> out(2 * 4 * sizeof(BakedVertex) + 10, 0xAB); // room for two slots and a tail
    matrix4 view;
    const SBillboardFrame frame = makeBillboardFrame(view, matrix4(), {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0.5f, 0},
                                                     false, false);
    const uint32_t size = static_cast<uint32_t>(out.size() - 10);
    // Five particles would need 480 bytes, but 192 are offered: two whole slots are written and
    // the rest left out.
    EXPECT_EQ(bakeBillboards(particles.data(), 5, frame, SRenderFades{}, false, kLayout,
                             reinterpret_cast<const uint8_t*>(templ.data()), out.data(), size),
              2u);
    for (std::size_t i = size; i < out.size(); ++i) {
        EXPECT_EQ(out[i], 0xAB);
    }
}

} // namespace
