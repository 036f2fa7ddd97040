/*
 * Draws small shapes through the driver's drawImpl into a 64 by 64 target and reads the pixels
 * back to judge them. Quads, quad strips, outlines and point mode are compared pixel by pixel with
 * an equal draw made of simpler primitives, so no stored images are needed. Drawing keeps the
 * vertices and starts each draw from a cleared target, so the draws of one test do not add up.
 * Where the cost of an operation matters, a GLCallLayer counts the GL calls made from its creation
 * on, so the place where it is created decides what is counted. Each test runs once per rendering
 * API.
 */
#include "vantor/video/CCommonGLDriver.h"

#include "tests/vantor/video/GLDrawTest.h"

#include <algorithm>
#include <numeric>

namespace {

using namespace vantor;
using namespace vantor::video;
using platform::gl::EAGLRenderingAPI;
using tests::GLCallLayer;
using vantor::testing::GLDrawTest;
using Pass = detail::renderpass::SRenderState;

using GLDrawSubmissionTest = GLDrawTest;

// Clip coordinate of the centre of pixel p (from the left, or from the bottom).
float centre(int pixel) {
    // The target has 64 pixels each way, so 32 pixels make one clip unit, and the half moves from
    // the pixel's edge to its centre: pixel 10 gives 10.5 / 32 - 1 = -0.671875. Heights count from
    // the bottom while pixelAt counts rows from the top, so row r there is centre(63 - r).
    return (static_cast<float>(pixel) + 0.5f) / 32.0f - 1.0f;
}

// Two quads whose corners run around them (not parallelograms, so the diagonal shows), then two vertices
// that make no quad.
const GLDrawTest::Vertices kQuads = {-0.9f, -0.9f, -0.1f, -0.8f, -0.2f, -0.1f, -0.8f, -0.3f, // quad 0
                                     0.1f,  0.2f,  0.9f,  0.1f,  0.8f,  0.9f,  0.3f,  0.7f,  // quad 1
                                     0.5f,  -0.5f, 0.9f,  -0.9f};
// Their triangles (a, b, c) and (a, c, d).
const std::vector<uint16_t> kQuadTriangles = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
// A quad strip of two quads (rungs 0-1, 2-3, 4-5).
const GLDrawTest::Vertices kQuadStrip = {-0.9f, -0.5f, -0.9f, 0.6f, 0.0f, -0.8f, 0.1f, 0.4f, 0.8f, -0.3f, 0.9f, 0.9f};

// One set of vertices that can be drawn repeatedly with other primitive types, counts and indices.
// It holds a reference to the fixture, so it must not outlive the test that made it.
class Drawing {
public:
    Drawing(GLDrawTest& test, const GLDrawTest::Vertices& vertices) : m_test(test) {
        m_buffer = test.makeVertexBuffer(vertices);
        m_streams = test.makeStreams(m_buffer, false);
    }

    template <class Driver>
    std::vector<uint32_t> draw(Driver& driver, uint16_t type, uint32_t count, const std::vector<uint16_t>& indices = {},
                               E_BUFFER_USAGE indexUsage = EBU_STATIC) {
        // Clearing first makes each result stand alone; pixels of an earlier draw would otherwise
        // enter the counts and comparisons.
        m_test.clear();
        m_test.useFlatColor(255, 255, 255);
        const Ptr<IBuffer> indexBuffer = indices.empty() ? nullptr : m_test.makeIndexBuffer(indices, indexUsage);
        // count is the number of vertices or indices, not of primitives: two triangles take 6. An
        // empty index list passes a null index buffer, which makes the draw unindexed.
        driver.drawImpl(m_streams.get(), GLDrawTest::primitives(type, count, indexBuffer, m_streams->getVertexCount()),
                        nullptr);
        return m_test.readPixels();
    }

private:
    GLDrawTest& m_test;
    Ptr<IBuffer> m_buffer;
    Ptr<CVertexStreams> m_streams;
};

std::size_t countLit(const std::vector<uint32_t>& pixels) {
    return static_cast<std::size_t>(
        std::count_if(pixels.begin(), pixels.end(), [](uint32_t pixel) { return pixel != GLDrawTest::kBlack; }));
}

// Changes the polygon mode in a copy of the requested state and writes the whole copy back, so the
// other requested settings survive. The mode lasts until it is set again.
void setPolygonMode(IVideoDriver& driver, uint32_t mode) {
    Pass pass = driver.getRequestedPassState();
    pass.set(Pass::kPolygonMode, mode);
    driver.setRequestedPassState(pass);
}

TEST_P(GLDrawSubmissionTest, PointsLinesAndTrianglesCoverThePixelsTheyShould) {
    withDriver(device.get(), [&](auto& driver) {
        if (fixedFunction()) {
            // The OpenGL ES 1.1 driver attenuates points with their distance to the eye, and these lie at it:
            // without attenuation they are one pixel as on OpenGL ES 2.0.
            const GLfloat constant[3] = {1.0f, 0.0f, 0.0f};
            functions().pointParameterfv(0x8129 /* GL_POINT_DISTANCE_ATTENUATION */, constant);
        }
        // The points lie in columns 10 and 40; heights 53 and 20 from the bottom are rows 63 - 53
        // = 10 and 63 - 20 = 43 from the top.
        Drawing points(*this, {centre(10), centre(53), centre(40), centre(20)});
        points.draw(driver, EPT_POINTS, 2);
        EXPECT_EQ(pixelAt(10, 10), kWhite);
        EXPECT_EQ(pixelAt(40, 43), kWhite);
        EXPECT_EQ(pixelAt(11, 10), kBlack);

        // A strip along row 20 (from the top) and down column 50.
        Drawing strip(*this, {centre(5), centre(43), centre(50), centre(43), centre(50), centre(3)});
        strip.draw(driver, EPT_LINE_STRIP, 3);
        EXPECT_EQ(pixelAt(30, 20), kWhite);
        EXPECT_EQ(pixelAt(50, 40), kWhite);
        EXPECT_EQ(pixelAt(30, 40), kBlack);
        strip.draw(driver, EPT_LINE_LOOP, 3);
        int closing = 0;
        // The closing line runs from column 50, row 60 to column 5, row 20, so halfway, in row 40,
        // it is at column 27.5. A range of columns is scanned because the exact pixel depends on
        // the rasteriser.
        for (int x = 20; x < 36; ++x) {
            closing += pixelAt(x, 40) == kWhite ? 1 : 0;
        }
        EXPECT_GE(closing, 1) << "the loop closes back to the first point, crossing row 40 near column 28";
        strip.draw(driver, EPT_LINES, 3);
        EXPECT_EQ(pixelAt(30, 20), kWhite);
        EXPECT_EQ(pixelAt(50, 40), kBlack) << "one line of two points; the third is left over";

        Drawing corners(*this, {-1, 1, -1, -1, 1, 1, 1, -1});
        EXPECT_EQ(countLit(corners.draw(driver, EPT_TRIANGLE_STRIP, 4)), 64u * 64u);
        // The slanted edge passes through 64 pixel centres. Depending on which side the fill rule
        // gives them to, the count is 2016 or 2080 instead of 2048, which the tolerance of 40
        // admits.
        EXPECT_NEAR(static_cast<double>(countLit(corners.draw(driver, EPT_TRIANGLES, 3))), 64.0 * 64.0 / 2, 40.0)
            << "half the screen";
        Drawing fan(*this, {-1, -1, 1, -1, 1, 1, -1, 1});
        EXPECT_EQ(countLit(fan.draw(driver, EPT_TRIANGLE_FAN, 4)), 64u * 64u);

        EXPECT_EQ(countLit(fan.draw(driver, 9, 4)), 0u) << "no such primitive";
    });
}

// Quads are split by one rule whatever the path: unindexed (two left-over vertices ignored), indexed from
// device memory, indexed from client memory. A quad strip draws as the triangle strip of its vertices.
TEST_P(GLDrawSubmissionTest, QuadsAndQuadStripsDrawAsTheirTrianglesOnEveryPath) {
    withDriver(device.get(), [&](auto& driver) {
        Drawing quads(*this, kQuads);
        const std::vector<uint32_t> triangles = quads.draw(driver, EPT_TRIANGLES, 12, kQuadTriangles);
        // Guards the comparisons below, for two blank images would be equal as well.
        ASSERT_GT(countLit(triangles), 500u);
        // Created after the reference draw, whose own glDrawElements must not count. The 10
        // vertices give 10 / 4 = 2 quads of 6 indices each, hence the 12 in one call.
        const std::unique_ptr<GLCallLayer> calls = layer();
        EXPECT_EQ(quads.draw(driver, EPT_QUADS, 10), triangles) << "unindexed";
        EXPECT_EQ(calls->count("glDrawElements"), 1) << "one list of 12 indices";
        EXPECT_EQ(quads.draw(driver, EPT_QUADS, 8, {0, 1, 2, 3, 4, 5, 6, 7}), triangles) << "indexed";
        EXPECT_EQ(quads.draw(driver, EPT_QUADS, 8, {0, 1, 2, 3, 4, 5, 6, 7}, EBU_CLIENT_MEMORY), triangles)
            << "indexed from client memory";

        Drawing strip(*this, kQuadStrip);
        const std::vector<uint32_t> triangleStrip = strip.draw(driver, EPT_TRIANGLE_STRIP, 6);
        ASSERT_GT(countLit(triangleStrip), 500u);
        EXPECT_EQ(strip.draw(driver, EPT_QUAD_STRIP, 6), triangleStrip) << "unindexed";
        EXPECT_EQ(strip.draw(driver, EPT_QUAD_STRIP, 6, {0, 1, 2, 3, 4, 5}), triangleStrip) << "indexed";
    });
}

// In line mode every polygon is outlined on its own, in point mode every vertex is a point: the same pixels as
// drawing those loops and points directly.
TEST_P(GLDrawSubmissionTest, OutlinesAndPointsMatchTheirDirectDraws) {
    // A primitive type, its vertices and, written out by hand, the loop of vertices around each
    // polygon it makes. In a quad strip the loop is 0, 1, 3, 2, because the vertices come in rungs
    // and 0, 1, 2, 3 would cross itself.
    struct SCase {
        const char* label;
        uint16_t type;
        GLDrawTest::Vertices vertices;
        std::vector<std::vector<uint16_t>> polygons;
    };
    const std::vector<SCase> cases = {
        {"triangles",
         EPT_TRIANGLES,
         {-0.8f, -0.8f, 0.7f, -0.6f, 0.0f, 0.8f, 0.2f, 0.1f, 0.9f, 0.2f, 0.5f, 0.9f},
         {{0, 1, 2}, {3, 4, 5}}},
        {"triangle strip",
         EPT_TRIANGLE_STRIP,
         {-0.8f, -0.8f, -0.7f, 0.6f, 0.1f, -0.7f, 0.2f, 0.7f, 0.8f, -0.2f},
         {{0, 1, 2}, {1, 2, 3}, {2, 3, 4}}},
        {"triangle fan",
         EPT_TRIANGLE_FAN,
         {0.0f, 0.0f, 0.8f, -0.3f, 0.6f, 0.7f, -0.5f, 0.8f, -0.9f, -0.4f},
         {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}},
        {"quads", EPT_QUADS, kQuads, {{0, 1, 2, 3}, {4, 5, 6, 7}}},
        {"quad strip", EPT_QUAD_STRIP, kQuadStrip, {{0, 1, 3, 2}, {2, 3, 5, 4}}},
    };
    withDriver(device.get(), [&](auto& driver) {
        for (const SCase& test : cases) {
            Drawing drawing(*this, test.vertices);
            // Two floats make a vertex, so the quads case submits 10, of which 8 and 9 belong to
            // no quad. The outlines must lack them, but the points must show them.
            const auto count = static_cast<uint32_t>(test.vertices.size() / 2);
            std::vector<uint16_t> all(count);
            std::iota(all.begin(), all.end(), uint16_t{0});

            // The references are drawn in fill mode, which also undoes the point mode left by the
            // case before.
            setPolygonMode(driver, EPM_FILL);
            clear();
            useFlatColor(255, 255, 255);
            // The loops share one image, as the outlines of a single draw do. Drawing::draw would
            // clear before each of them, hence the direct drawImpl; for the same reason the image
            // is read before the points are drawn.
            for (const std::vector<uint16_t>& polygon : test.polygons) {
                const Ptr<IBuffer> loop = makeIndexBuffer(polygon);
                Ptr<CVertexStreams> streams = makeStreams(makeVertexBuffer(test.vertices), false);
                driver.drawImpl(
                    streams.get(),
                    primitives(EPT_LINE_LOOP, static_cast<uint32_t>(polygon.size()), loop, streams->getVertexCount()),
                    nullptr);
            }
            const std::vector<uint32_t> outlines = readPixels();
            const std::vector<uint32_t> points = drawing.draw(driver, EPT_POINTS, count);
            ASSERT_GT(countLit(outlines), 100u) << test.label;

            setPolygonMode(driver, EPM_LINE);
            EXPECT_EQ(drawing.draw(driver, test.type, count), outlines) << test.label << ", unindexed";
            EXPECT_EQ(drawing.draw(driver, test.type, count, all), outlines) << test.label << ", indexed";
            setPolygonMode(driver, EPM_POINT);
            EXPECT_EQ(drawing.draw(driver, test.type, count), points) << test.label << ", unindexed points";
            EXPECT_EQ(drawing.draw(driver, test.type, count, all), points) << test.label << ", indexed points";
        }
        // A triangle list of seven indices outlines two triangles; the seventh index is left over.
        setPolygonMode(driver, EPM_LINE);
        Drawing drawing(*this, cases[0].vertices);
        const std::unique_ptr<GLCallLayer> calls = layer();
        drawing.draw(driver, EPT_TRIANGLES, 7, {0, 1, 2, 3, 4, 5, 0});
        EXPECT_EQ(calls->count("glDrawElements"), 2);
        setPolygonMode(driver, EPM_FILL);
    });
}

TEST_P(GLDrawSubmissionTest, ADrawIsCountedInTheFrameStatistics) {
    withDriver(device.get(), [&](auto& driver) {
        ASSERT_TRUE(driver.beginScene(0));
        Drawing quads(*this, kQuads);
        // 10 vertices make 2 quads and 9 make 3 triangles, together 5 primitives in 2 calls. A
        // quad counts as one primitive, although it is drawn as two triangles.
        quads.draw(driver, EPT_QUADS, 10);
        quads.draw(driver, EPT_TRIANGLES, 9);
        ASSERT_TRUE(driver.endScene());
        EXPECT_EQ(driver.getDrawCallCount(0), 2u);
        EXPECT_EQ(driver.getFrameStatistics(0).primitivesLastFrame, 5u);
        EXPECT_EQ(driver.getFrameFlags() & IVideoDriver::kFrameSubmittingDraw, 0u);
    });
}

// The viewport is given from the top left of the target and cached: the same rectangle costs nothing, an
// empty one is ignored, another orientation of the screen applies it again.
TEST_P(GLDrawSubmissionTest, TheViewportPlacesDrawsFromTheTopLeftAndIsCached) {
    withDriver(device.get(), [&](auto& driver) {
        const std::unique_ptr<GLCallLayer> calls = layer();
        driver.setViewportImpl(core::rect<int>(0, 0, 32, 16));
        driver.setViewportImpl(core::rect<int>(0, 0, 32, 16));
        EXPECT_EQ(calls->count("glViewport"), 1);
        Drawing screen(*this, {-1, 1, -1, -1, 1, 1, 1, -1});
        screen.draw(driver, EPT_TRIANGLE_STRIP, 4);
        EXPECT_EQ(pixelAt(2, 2), kWhite);
        EXPECT_EQ(pixelAt(31, 15), kWhite);
        EXPECT_EQ(pixelAt(33, 2), kBlack);
        EXPECT_EQ(pixelAt(2, 17), kBlack);
        EXPECT_EQ(countLit(readPixels()), 32u * 16u);

        // Left and right are both 10, so the width is 0, and GL must keep the width of 32 set
        // before.
        driver.setViewportImpl(core::rect<int>(10, 10, 10, 40));
        EXPECT_EQ(calls->count("glViewport"), 1) << "an empty rectangle is ignored";
        GLint viewport[4] = {};
        functions().getIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], 32);

        // Makes sure the cache holds this rectangle before the turn, so the one glViewport counted
        // below comes from the new orientation. The counts are reset after setOrientation, so
        // calls it might make itself play no part.
        driver.setViewportImpl(core::rect<int>(0, 0, 32, 16));
        driver.setOrientation(1);
        calls->resetCounts();
        driver.setViewportImpl(core::rect<int>(0, 0, 32, 16));
        driver.setViewportImpl(core::rect<int>(0, 0, 32, 16));
        EXPECT_EQ(calls->count("glViewport"), 1);
        GLint turned[4] = {};
        functions().getIntegerv(GL_VIEWPORT, turned);
        // GL counts a viewport's y from the bottom: a rectangle 16 high at the top of 64 rows
        // starts at 64 - 16 = 48.
        const std::vector<GLint> unturned = {0, 48, 32, 16};
        EXPECT_NE(std::vector<GLint>(turned, turned + 4), unturned) << "turned, the same rectangle lands elsewhere";
        driver.setOrientation(0);
    });
}

// Clearing the depth buffer needs depth writes: they are switched on for the clear and off again.
TEST_P(GLDrawSubmissionTest, ClearingDepthWithDepthWritesOffLeavesThemOff) {
    withDriver(device.get(), [&](auto& driver) {
        Pass pass = driver.getRequestedPassState();
        pass.set(Pass::kDepthWriteEnable, 0);
        driver.setRequestedPassState(pass);
        // The mask must reach GL before the layer is created, so that the two glDepthMask calls
        // counted below, one on and one off, belong to the clear. glClear leaves the depth buffer
        // alone while the mask is off.
        driver.applyRequestedRenderStates();
        const std::unique_ptr<GLCallLayer> calls = layer();
        driver.clearBuffers(ECB_DEPTH);
        EXPECT_EQ(calls->count("glClear"), 1);
        EXPECT_EQ(calls->count("glDepthMask"), 2);
        GLboolean writes = GL_TRUE;
        functions().getBooleanv(GL_DEPTH_WRITEMASK, &writes);
        EXPECT_EQ(writes, GL_FALSE);
    });
}

INSTANTIATE_TEST_SUITE_P(APIs, GLDrawSubmissionTest,
                         ::testing::Values(EAGLRenderingAPI::OpenGLES2, EAGLRenderingAPI::OpenGLES1),
                         vantor::testing::apiName);

} // namespace
