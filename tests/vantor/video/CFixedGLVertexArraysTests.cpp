/*
 * Draws small meshes through CFixedGLStates into a 16x16 OpenGL ES 1 target and checks the pixels,
 * GL state and log messages that result. The meshes sit in client memory buffers made by a
 * CNullDriver, while the rendering itself goes to the fixture's GL context. A pass applies its
 * vertex state where it needs one, lets bindVertexArrays match the shader's input mask against the
 * mesh's attribute map, issues drawArrays and finishes with endDraw. The enabledArrays mask is
 * handed from draw to draw and has to keep describing the client arrays that are switched on in
 * GL.
 */
#include "vantor/video/CFixedGLStates.h"

#include "tests/support/GLTestContext.h"
#include "tests/vantor/CapturingLogSink.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"
#include "vantor/video/detail/CFixedGLFunctionPointerSet.h"
#include "vantor/video/detail/SGLFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

// Named, so that its constants do not meet those of the other OpenGL ES 1.1 tests in a unity build.
namespace fixed_vertex_arrays_tests {
namespace {

using namespace vantor;
using namespace vantor::video;
using platform::gl::EAGLRenderingAPI;
using VertexState = SFixedGLShaderVertexState;

constexpr GLenum kVertexArray = 0x8074, kColorArray = 0x8076, kModelView = 0x1700, kProjection = 0x1701;
using Pixel = std::array<int, 4>;

// Two triangles covering the whole viewport as a quad: positions and one colour per vertex in one client buffer
// (three floats, then four bytes). The second triangle is drawn from vertex 3 on.
struct SQuadMesh {
    // Sixteen bytes: the colour starts at offset 12, right after the three floats. The stream
    // descriptions in the constructor repeat that offset, so a change of layout has to be made in
    // both places.
    struct SVertex {
        float position[3];
        uint8_t color[4];
    };
    // The shared edge runs from the lower left to the upper right corner, so red fills the lower
    // right half and blue the upper left. Corners on that edge appear twice because the mesh is
    // drawn without indices.
    std::vector<SVertex> vertices = {
        {{-1, -1, 0}, {255, 0, 0, 255}}, {{1, -1, 0}, {255, 0, 0, 255}}, {{1, 1, 0}, {255, 0, 0, 255}},
        {{-1, -1, 0}, {0, 0, 255, 255}}, {{1, 1, 0}, {0, 0, 255, 255}},  {{-1, 1, 0}, {0, 0, 255, 255}},
    };
    Ptr<CVertexStreams> streams;
    // Indexed by attribute; the value is the position of its stream in the array given to
    // setStreams, and 255 means the mesh has no such attribute.
    uint8_t attributeMap[EVA_COUNT];

    explicit SQuadMesh(IVideoDriver& driver) {
        Ptr<IBuffer> buffer =
            driver.createBuffer(EBT_VERTEX, EBU_CLIENT_MEMORY, static_cast<uint32_t>(vertices.size() * sizeof(SVertex)),
                                vertices.data(), false);
        const uint32_t mask = (1u << EVA_POSITION) | (1u << EVA_COLOR0);
        streams = CVertexStreams::allocate(mask);
        streams->setVertexCount(6);
        // The order counts: entry 0 is the position and entry 1 the colour, which are the numbers
        // written to attributeMap below.
        const SVertexStreamData data[2] = {{buffer, 0, EVAVT_FLOAT, 3, sizeof(SVertex)},
                                           {buffer, 12, EVAVT_UNSIGNED_BYTE, 4, sizeof(SVertex)}};
        streams->setStreams(data, mask, false);
        std::memset(attributeMap, 255, sizeof attributeMap);
        attributeMap[EVA_POSITION] = 0;
        attributeMap[EVA_COLOR0] = 1;
    }
};

class CFixedGLVertexArraysTest : public ::testing::Test {
protected:
    // A skip leaves SetUp at once with states still null; GoogleTest then does not run the test
    // body, so the tests can use states without checking it.
    void SetUp() override {
        context = tests::GLTestContext::create(EAGLRenderingAPI::OpenGLES1, 16, 16);
        if (context == nullptr) {
            GTEST_SKIP() << "no EGL display on this machine";
        }
        states = std::make_unique<CFixedGLStates>(gl());
        states->setLimits(2, 6, 8);
        gl().viewport(0, 0, 16, 16);
        // With both matrices at identity, mesh positions from -1 to 1 map straight to the edges of
        // the viewport.
        gl().matrixMode(kProjection);
        gl().loadIdentity();
        gl().matrixMode(kModelView);
        gl().loadIdentity();
        // Switched on by hand to agree with the initial value of enabledArrays, which already
        // lists the position array.
        gl().enableClientState(kVertexArray);
        // Buffer 0 must be bound here: GL then takes the pointers given to it as client memory
        // addresses, which is what the returned base address is. With another buffer bound they
        // would be read as offsets into that buffer.
        sources.bindArrayBuffer = [this](IBuffer& buffer) {
            gl().bindBuffer(GL_ARRAY_BUFFER, 0);
            return static_cast<const uint8_t*>(buffer.getClientData());
        };
        sources.unbindArrayBuffer = [this] { gl().bindBuffer(GL_ARRAY_BUFFER, 0); };
        // Green occurs nowhere in SQuadMesh, so a green pixel proves that the fallback colour was
        // used.
        sources.fallbackColor = SColor(0, 255, 0, 255);
    }
    detail::SGLFunctions& gl() { return detail::CFixedGLFunctionPointerSet::functions(); }

    // Draws vertices [first, first + 3) of the mesh with the shader's inputs; answers the pixels of the lower
    // right and upper left corners (first and second triangle).
    std::pair<Pixel, Pixel> draw(const SFixedGLShaderInputs& shader, const SQuadMesh& mesh, uint32_t first,
                                 uint32_t count) {
        // Clearing to zero in all four channels lets a test recognise an area that was not drawn,
        // as the point light case does for the first triangle.
        gl().clearColor(0, 0, 0, 0);
        gl().clear(GL_COLOR_BUFFER_BIT);
        CPrimitiveStream primitives;
        // The range is half open and has to describe the same vertices as the drawArrays call
        // below: first 3 and count 3 give the range 3 to 6, that is vertices 3, 4 and 5.
        primitives.firstVertex = first;
        primitives.endVertex = first + count;
        SFixedGLDrawContext drawContext;
        // enabledArrays goes in as the state left by the previous draw and comes back updated; the
        // tests compare it afterwards.
        states->bindVertexArrays(shader, *mesh.streams, mesh.attributeMap, primitives, sources, drawContext,
                                 enabledArrays);
        gl().drawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(count));
        states->endDraw(drawContext);
        uint8_t pixels[16 * 16 * 4];
        gl().readPixels(0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        // Rows are read from the bottom up, four bytes a pixel. Pixel (14, 1) starts at byte (16 +
        // 14) * 4 = 120, in the lower right corner, and (1, 14) at (224 + 1) * 4 = 900, in the
        // upper left.
        const auto at = [&](int x, int y) {
            const uint8_t* p = pixels + (y * 16 + x) * 4;
            return Pixel{p[0], p[1], p[2], p[3]};
        };
        return {at(14, 1), at(1, 14)};
    }

    // Declared before states so that it is destroyed after it: the GL context outlives the object
    // that works on it.
    std::unique_ptr<tests::GLTestContext> context;
    std::unique_ptr<CFixedGLStates> states;
    SFixedGLArraySources sources;
    // Lives in the fixture rather than in draw(), since a second draw in the same test has to
    // start from the arrays the first one left on.
    uint32_t enabledArrays = CFixedGLStates::kPositionArray;
};

TEST_F(CFixedGLVertexArraysTest, ColoursComeFromTheStreamOrTheFallback) {
    Ptr<CNullDriver> driver(new CNullDriver(nullptr, {16, 16}));
    SQuadMesh mesh(*driver);
    SFixedGLShaderInputs shader;
    shader.inputMask = CFixedGLStates::kPositionArray | CFixedGLStates::kColorArray;
    auto [lowerRight, upperLeft] = draw(shader, mesh, 0, 6);
    EXPECT_EQ(lowerRight, (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(upperLeft, (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(enabledArrays, shader.inputMask);

    // Without a colour stream every vertex takes the fallback colour, and the array goes off.
    mesh.attributeMap[EVA_COLOR0] = 255;
    std::tie(lowerRight, upperLeft) = draw(shader, mesh, 0, 6);
    EXPECT_EQ(lowerRight, (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(upperLeft, (Pixel{0, 255, 0, 255}));
    // The shader's mask still asks for colours; what counts for the array state is whether the
    // mesh can supply them.
    EXPECT_EQ(enabledArrays, CFixedGLStates::kPositionArray);
    EXPECT_FALSE(gl().isEnabled(kColorArray));
}

TEST_F(CFixedGLVertexArraysTest, MissingCoordinatesAndNormalsAreLoggedAndReplaced) {
    Ptr<CNullDriver> driver(new CNullDriver(nullptr, {16, 16}));
    SQuadMesh mesh(*driver);
    SFixedGLShaderInputs shader;
    // The shader points at this array, so it has to stay alive until the draw is done.
    const uint8_t units[] = {1};
    shader.inputMask = CFixedGLStates::kPositionArray | CFixedGLStates::texCoordArray(1) |
                       CFixedGLStates::kNormalArray | CFixedGLStates::kColorArray;
    shader.attributeUnits = units;
    shader.attributeUnitCount = 1;
    // Both current values are set to something other than the expected replacement, so the checks
    // below fail if the draw leaves them alone.
    gl().normal3f(1, 0, 0);
    gl().multiTexCoord4f(0x84C1, 1, 1, 1, 1);
    vantor::testing::ScopedCapturingLogSink sink;
    draw(shader, mesh, 0, 6);
    std::vector<std::string> texts;
    for (const auto& message : sink->messages) {
        texts.push_back(message.text);
        EXPECT_EQ(message.level, ELL_WARNING);
    }
    // The order is part of the check: the texture coordinates are reported before the normal. The
    // colour gives no message because the mesh has a stream for it.
    EXPECT_EQ(texts, (std::vector<std::string>{"missing tex coord component for unit 1", "missing normal component"}));
    EXPECT_EQ(enabledArrays, CFixedGLStates::kPositionArray | CFixedGLStates::kColorArray);
    GLfloat normal[3] = {};
    gl().getFloatv(0x0B02 /* GL_CURRENT_NORMAL */, normal);
    EXPECT_EQ(normal[0], 0.0f);
    EXPECT_EQ(normal[2], 1.0f);
    // Filled with nines so that a query which writes nothing cannot pass for a zero.
    GLfloat coordinates[4] = {9, 9, 9, 9};
    // The query below answers for the active texture unit, so unit 1 has to be selected first.
    gl().activeTexture(0x84C1);
    gl().getFloatv(0x0B03 /* GL_CURRENT_TEXTURE_COORDS */, coordinates);
    EXPECT_EQ(coordinates[0], 0.0f);
    // The fourth coordinate is replaced by 0 as well, although GL's own initial value for it is 1.
    EXPECT_EQ(coordinates[3], 0.0f);
}

// A generated colour stores the light direction as v * 0.5 + 0.5 in each channel: a component of 1
// becomes 255, 0 becomes about 128 and -1 would become 0.
TEST_F(CFixedGLVertexArraysTest, GeneratedColoursEncodeTheLightFromTheFirstVertexOn) {
    Ptr<CNullDriver> driver(new CNullDriver(nullptr, {16, 16}));
    SQuadMesh mesh(*driver);
    SFixedGLShaderInputs shader;
    shader.inputMask = CFixedGLStates::kPositionArray | CFixedGLStates::kColorArray;
    core::matrix4 world, light;
    // The sources keep pointers to these locals, so later changes to light reach the next draw
    // without setting the pointer again.
    sources.world = &world;
    sources.colorGenLight = &light;

    // Directional light along world +x: one constant colour (1, 0.5, 0.5), no colour array.
    light[8] = 1, light[10] = 0;
    VertexState directional;
    directional.setColorGen(VertexState::ECGM_OBJECT_SPACE_DIRECTIONAL_LIGHT);
    // draw() does not touch the vertex state, so it has to be applied beforehand and stays in
    // force for the draws that follow.
    states->applyVertexState(directional);
    auto [lowerRight, upperLeft] = draw(shader, mesh, 0, 6);
    EXPECT_EQ(lowerRight, upperLeft);
    EXPECT_EQ(lowerRight[0], 255);
    EXPECT_NEAR(lowerRight[1], 128, 1);
    EXPECT_FALSE(gl().isEnabled(kColorArray));

    // A point light far along +z: every vertex of the second triangle (drawn from vertex 3) gets about
    // (0.5, 0.5, 1); the pass's vertex colour for the light was set afterwards.
    light = core::matrix4();
    // At a distance of 10000 the direction from a vertex of the quad is tilted by about 1/10000
    // from +z, far too little to move an 8 bit channel by more than the tolerance.
    light.setTranslation({0, 0, 1e4f});
    VertexState point;
    point.setColorGen(VertexState::ECGM_OBJECT_SPACE_POINT_LIGHT);
    states->applyVertexState(point);
    // GL reads the arrays at indices 3 to 5 here, so the generated colours have to be found at
    // those indices and not at 0 to 2.
    std::tie(lowerRight, upperLeft) = draw(shader, mesh, 3, 3);
    EXPECT_EQ(lowerRight, (Pixel{0, 0, 0, 0})) << "the first triangle is not drawn";
    EXPECT_NEAR(upperLeft[0], 128, 1);
    EXPECT_NEAR(upperLeft[1], 128, 1);
    EXPECT_EQ(upperLeft[2], 255);
    EXPECT_TRUE(gl().isEnabled(kColorArray));

    // Without a light the pass falls back to the constant colour.
    sources.colorGenLight = nullptr;
    // The vertex state still asks for a point light; the missing light alone brings back the green
    // set in SetUp.
    std::tie(lowerRight, upperLeft) = draw(shader, mesh, 3, 3);
    EXPECT_EQ(upperLeft, (Pixel{0, 255, 0, 255}));
}

// A scene of four materials, each drawn over one quarter of the target through the fixed pipeline: unlit with
// the constant colour, lit by a directional light, textured (modulate) and combined (add signed).
TEST_F(CFixedGLVertexArraysTest, AFewMaterialsDrawTheirExpectedColours) {
    Ptr<CNullDriver> driver(new CNullDriver(nullptr, {16, 16}));
    // Position, normal, texture coordinates of a quad over the whole viewport.
    std::vector<float> vertices = {-1, -1, 0, 0, 0, 1, 0, 0, 1, -1, 0, 0, 0, 1, 1, 0, 1,  1, 0, 0, 0, 1, 1, 1,
                                   -1, -1, 0, 0, 0, 1, 0, 0, 1, 1,  0, 0, 0, 1, 1, 1, -1, 1, 0, 0, 0, 1, 0, 1};
    // Eight floats a vertex make the stride of 32 bytes used below; six vertices are 48 floats or
    // 192 bytes.
    Ptr<IBuffer> buffer = driver->createBuffer(EBT_VERTEX, EBU_CLIENT_MEMORY,
                                               static_cast<uint32_t>(vertices.size() * 4), vertices.data(), false);
    const uint32_t attributes = (1u << EVA_POSITION) | (1u << EVA_TEXCOORD0) | (1u << EVA_NORMAL);
    Ptr<CVertexStreams> streams = CVertexStreams::allocate(attributes);
    streams->setVertexCount(6);
    const SVertexStreamData data[3] = {
        {buffer, 0, EVAVT_FLOAT, 3, 32}, {buffer, 24, EVAVT_FLOAT, 2, 32}, {buffer, 12, EVAVT_FLOAT, 3, 32}};
    streams->setStreams(data, attributes, false);
    uint8_t attributeMap[EVA_COUNT];
    std::memset(attributeMap, 255, sizeof attributeMap);
    // The colour entry stays at 255, so passes whose mask asks for colours take
    // sources.fallbackColor. That is how the loop below hands them their colour.
    attributeMap[EVA_POSITION] = 0;
    attributeMap[EVA_TEXCOORD0] = 1;
    attributeMap[EVA_NORMAL] = 2;

    GLuint texture = 0;
    gl().genTextures(1, &texture);
    gl().bindTexture(GL_TEXTURE_2D, texture);
    // With a single texel, sampling gives the same colour wherever the coordinates fall inside the
    // quad.
    const uint8_t texel[4] = {200, 100, 50, 255};
    gl().texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    gl().texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl().texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    states->initialise();
    // A black ambient material removes the ambient term, which leaves the diffuse light as the
    // whole colour of the lit pass.
    states->setMaterialColor(CFixedGLStates::EMC_AMBIENT, SColor(0, 0, 0, 255));

    struct Material {
        const char* name;
        VertexState vertex;
        SFixedGLShaderFragmentState fragment;
        uint32_t inputMask;
        SColor color; // the diffuse colour: material colour when lit, else the constant vertex colour
        Pixel expected;
    };
    const uint32_t position = CFixedGLStates::kPositionArray;
    Material unlit{"unlit",           {}, {}, position | CFixedGLStates::kColorArray, SColor(40, 80, 120, 255),
                   {40, 80, 120, 255}};
    Material lit{
        "lit", {}, {}, position | CFixedGLStates::kNormalArray, SColor(128, 255, 64, 255), {128, 255, 64, 255}};
    // The light count also steers the loop below: above zero, the colour goes to the diffuse
    // material instead of the fallback.
    lit.vertex.setLightCount(1);
    const uint32_t textureInputs = position | CFixedGLStates::texCoordArray(0) | CFixedGLStates::kColorArray;
    // Modulate multiplies texel and vertex colour: 200 * 128 / 255 is about 100, 100 gives 50 and
    // 50 gives 25.
    Material textured{"textured", {}, {}, textureInputs, SColor(128, 128, 128, 255), {100, 50, 25, 255}};
    textured.fragment.setActiveUnitCount(1);
    Material combined = textured;
    combined.name = "combined";
    combined.fragment.units[0].setEnvMode(SFixedGLTextureEnvironment::EM_COMBINE);
    // Add signed computes texel + colour - 0.5. The colour of 128 is about 0.5, so the two cancel
    // and the texel comes through: 200 + 128 - 127.5 = 200.5.
    combined.fragment.units[0].setRGBMode(SFixedGLTextureEnvironment::ECF_ADD_SIGNED);
    combined.fragment.units[0].setRGBSource(1, SFixedGLTextureEnvironment::ES_PRIMARY_COLOR);
    combined.expected = {200, 100, 50, 255};

    // A fourth component of 0 makes the light directional. It shines from +z straight onto the
    // normals (0, 0, 1), so the diffuse factor is 1 and the lit pass shows its material colour
    // unchanged.
    const float lightPosition[4] = {0, 0, 1, 0};
    const float white[4] = {1, 1, 1, 1};
    const float black[4] = {0, 0, 0, 1};
    states->setLightPosition(0, lightPosition);
    states->setLightColor(0, CFixedGLStates::ELC_DIFFUSE, white);
    states->setLightColor(0, CFixedGLStates::ELC_AMBIENT, black);
    states->setLightColor(0, CFixedGLStates::ELC_SPECULAR, black);

    const uint8_t units[] = {0};
    uint32_t previousMask = 0;
    // Cleared once, before the loop: glClear ignores the viewport, so clearing inside it would
    // wipe the quarters already drawn.
    gl().clearColor(0, 0, 0, 0);
    gl().clear(GL_COLOR_BUFFER_BIT);
    Material* materials[] = {&unlit, &lit, &textured, &combined};
    for (int i = 0; i < 4; ++i) {
        const Material& material = *materials[i];
        // Quarters fill from the lower left: material 1 goes to (8, 0), material 2 to (0, 8) and
        // material 3 to (8, 8).
        gl().viewport((i % 2) * 8, (i / 2) * 8, 8, 8);
        states->applyVertexState(material.vertex);
        states->applyFragmentState(material.fragment);
        // Takes the masks of the last and the current material. From lit to textured, for example,
        // the normals drop out while colours and coordinates come in.
        states->disableUnusedArrays(previousMask, material.inputMask, enabledArrays);
        previousMask = material.inputMask;
        if (material.vertex.getLightCount() > 0) {
            states->setMaterialColor(CFixedGLStates::EMC_DIFFUSE, material.color);
        } else {
            sources.fallbackColor = material.color;
        }
        SFixedGLShaderInputs shader;
        shader.inputMask = material.inputMask;
        if ((material.inputMask & CFixedGLStates::texCoordArray(0)) != 0) {
            shader.attributeUnits = units;
            shader.attributeUnitCount = 1;
        }
        CPrimitiveStream primitives;
        primitives.endVertex = 6;
        SFixedGLDrawContext drawContext;
        states->bindVertexArrays(shader, *streams, attributeMap, primitives, sources, drawContext, enabledArrays);
        gl().drawArrays(GL_TRIANGLES, 0, 6);
        states->endDraw(drawContext);
    }
    uint8_t pixels[16 * 16 * 4];
    gl().readPixels(0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    for (int i = 0; i < 4; ++i) {
        // Samples near the middle of each quarter, away from its borders. For i = 3 that is pixel
        // (12, 12), at byte (12 * 16 + 12) * 4 = 816.
        const uint8_t* pixel = pixels + (((i / 2) * 8 + 4) * 16 + (i % 2) * 8 + 4) * 4;
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(pixel[c], materials[i]->expected[c], 2) << materials[i]->name << " component " << c;
        }
    }
    gl().deleteTextures(1, &texture);
    // GL holds a recorded error until it is queried, so this check also covers calls made well
    // before the loop.
    EXPECT_EQ(gl().getError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
} // namespace fixed_vertex_arrays_tests
