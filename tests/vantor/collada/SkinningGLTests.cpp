// A skinned band drawn on a Mesa OpenGL ES 2.0 context twice: skinned by the program from the bone palette and
// weight mask the GPU technique hands the material, and skinned on the processor then drawn plainly. Both
// pictures are read back and compared.
#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/CResFile.h"
#include "vantor/collada/CSkinData.h"
#include "vantor/collada/SSkinBuffer.h"
#include "vantor/collada/SSkinState.h"
#include "vantor/collada/detail/CHardwareMatrixSkinTechnique.h"
#include "vantor/collada/detail/CSoftwareSkinTechnique.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/scene/CEmptySceneNode.h"
#include "vantor/video/CGLSLShaderManager.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRendererManager.h"

#include "tests/vantor/video/GLDrawTest.h"
#include "tools/bdae/SkinDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>

namespace skinning_gl_tests {
namespace {

using namespace vantor;
using namespace vantor::collada;
using namespace vantor::video;
using vantor::testing::GLDrawTest;

// Compares two ways of skinning one small band by drawing both and counting pixels. The
// description from bandSkin is written as a database and read back, so both techniques work on one
// CSkinData, one pair of bone nodes and one source mesh, built by the fixture once the GL context
// is up. Each technique runs in the same order: mark the state stale, set the root, prepare the
// buffer, apply the skinning, draw. A last drawing with the weight mask overwritten shows that the
// mask matters. Five columns make 10 vertices and 8 triangles.
constexpr uint32_t kColumns = 5;

// A band of kColumns vertex pairs across clip space, drawn as a triangle strip. Two bones: each vertex
// leans on the first bone on the left and on the second on the right; the bone slots are swapped on every
// other column so that the indices matter. Two weights per vertex: a program that ignores the weight mask
// reads a third weight of 0 and a fourth of 1 (the attribute's defaults) and lands elsewhere.
tools::SSkinDescription bandSkin() {
    tools::SSkinDescription skin;
    skin.boneNames = {"Hip", "Knee"};
    skin.weightsPerVertex = 2;
    for (uint32_t column = 0; column < kColumns; ++column) {
        // Runs from 0 at the first column to exactly 1 at the last (4 / 4), so the end columns
        // follow a single bone. At least two columns are needed, or the divisor is 0.
        const float t = static_cast<float>(column) / (kColumns - 1);
        // Lower vertex first, then upper: pushed in this order, the pairs form the zigzag a
        // triangle strip expects.
        for (const float y : {-0.25f, 0.25f}) {
            tools::SSkinDescription::SVertex vertex;
            vertex.position = {-0.7f + 1.4f * t, y, 0.0f};
            const bool swapped = column % 2 != 0;
            // Swapping the slots must not change the bone a weight belongs to. Column 1 has t =
            // 0.25, bones {1, 0} and weights {0.25, 0.75}: bone 0 still gets 1 - t = 0.75.
            vertex.bones = {uint8_t(swapped ? 1 : 0), uint8_t(swapped ? 0 : 1), 0, 0};
            vertex.weights = {swapped ? t : 1.0f - t, swapped ? 1.0f - t : t, 0.0f, 0.0f};
            skin.vertices.push_back(vertex);
        }
    }
    return skin;
}

// A turn about z followed by a move, stored column by column: elements 0 and 1 are the image of
// the x axis, 4 and 5 that of the y axis. A positive angle turns x towards y.
core::matrix4 boneMatrix(float degrees, float x, float y) {
    core::matrix4 matrix;
    const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
    matrix[0] = std::cos(radians);
    matrix[1] = std::sin(radians);
    matrix[4] = -std::sin(radians);
    matrix[5] = std::cos(radians);
    matrix.setTranslation({x, y, 0.0f});
    return matrix;
}

Ptr<io::IReadFile> memorySource(const char* name, const std::string& text) {
    // The text is copied to the heap and its owner passed along with the pointer, because the
    // argument may be a temporary: the call with kFlatFragment builds a std::string that dies with
    // the full expression.
    auto copy = std::make_shared<std::string>(text);
    return Ptr<io::IReadFile>(new io::CMemoryReadFile(copy->data(), static_cast<int32_t>(copy->size()), name,
                                                      std::shared_ptr<const void>(copy)));
}

// White differs from the black of the cleared picture, so a covered pixel can be counted. The
// precision line is required: GLSL ES fragment shaders have no default precision for float.
constexpr const char* kFlatFragment = "precision mediump float;\n"
                                      "void main() { gl_FragColor = vec4(1.0); }\n";

class SkinningGLTest : public GLDrawTest {
protected:
    void SetUp() override {
        GLDrawTest::SetUp();
        // A skip or a fatal failure in the base only returns from the base's SetUp, so it has to
        // be asked for here before the driver is used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        const std::string bytes = tools::WriteSkinDatabase(skinDescription);
        const Ptr<io::IReadFile> file =
            io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), "band.bdae", false);
        database.emplace(Ptr<CResFile>(new CResFile("band.bdae", file.get(), false)));
        const TResRef<SSkin> record =
            database->findController(skinDescription.controllerName.c_str()).get(SController::data).as<SSkin>();
        // The 1 is the number of mesh buffers the skin is cut into; bandSkin sets no buffer
        // starts, so the whole band is one buffer.
        skin = CSkinData::get(*database, record, 1);
        ASSERT_NE(skin, nullptr);

        root = new scene::CEmptySceneNode(-1);
        // The two matrices differ in both turn and move, so a vertex that takes the wrong bone
        // lands visibly elsewhere. The left edge follows the first one, the right edge the second.
        const core::matrix4 bones[2] = {boneMatrix(10.0f, 0.0f, -0.1f), boneMatrix(-25.0f, 0.1f, 0.3f)};
        for (uint32_t bone = 0; bone < 2; ++bone) {
            Ptr<scene::ISceneNode> node(new scene::CEmptySceneNode(-1));
            // Bones are matched to nodes by name, so the nodes carry the names stored in the skin.
            node->setName(skinDescription.boneNames[bone].c_str());
            root->addChild(node);
            node->setAbsoluteTransformation(bones[bone]);
        }

        std::vector<float> positions;
        for (const auto& vertex : skinDescription.vertices) {
            positions.insert(positions.end(), vertex.position.begin(), vertex.position.end());
        }
        const auto bytesOfPositions = static_cast<uint32_t>(positions.size() * sizeof(float));
        // The buffer gets a heap block of its own, since the vector ends with SetUp while the
        // buffer is read later by both techniques. Ten vertices of three floats make 120 bytes.
        auto* copy = new uint8_t[bytesOfPositions];
        std::memcpy(copy, positions.data(), bytesOfPositions);
        const Ptr<IBuffer> data = driver->createBuffer(EBT_VERTEX, EBU_CLIENT_MEMORY, bytesOfPositions, copy, true);
        // One attribute bit gives one stream, which is why index 0 can be filled directly below.
        Ptr<CVertexStreams> streams = CVertexStreams::allocate(1u << EVA_POSITION);
        (*streams)[0] = {data, 0, EVA_POSITION, EVAVT_FLOAT, 3, 12};
        streams->setVertexCount(vertexCount());
        CPrimitiveStream strip;
        strip.primitiveType = EPT_TRIANGLE_STRIP;
        strip.count = vertexCount();
        strip.endVertex = vertexCount();
        source = new scene::CMeshBuffer(streams, strip);
    }

    // Everything that holds buffers of the driver goes before the device does: the skin's data (kept by its
    // file) holds the GPU buffer of the skin streams.
    void TearDown() override {
        source = nullptr;
        root = nullptr;
        skin = nullptr;
        database.reset();
        GLDrawTest::TearDown();
    }

    uint32_t vertexCount() const { return static_cast<uint32_t>(skinDescription.vertices.size()); }

    // A renderer of one pass through the program made from the vertex source and a white fragment.
    Ptr<CMaterial> makeMaterial(const char* name, const std::string& vertexSource) {
        // Failures in here use EXPECT and an explicit return of null, because the ASSERT macros of
        // GoogleTest return void and cannot stand in a function with a result. The caller asserts
        // on the returned pointer.
        auto* shaders = dynamic_cast<CGLSLShaderManager*>(driver->getShaderManager());
        EXPECT_NE(shaders, nullptr);
        if (shaders == nullptr) {
            return nullptr;
        }
        const std::string file = std::string(name) + ".vert";
        const Ptr<IShader> shader =
            shaders->loadShader(name, file.c_str(), "", "white.frag", "", memorySource(file.c_str(), vertexSource),
                                memorySource("white.frag", kFlatFragment));
        EXPECT_NE(shader, nullptr) << name;
        if (shader == nullptr) {
            return nullptr;
        }
        // The begin and end calls nest: renderer, then technique, then its pass. Ending the
        // renderer yields the ID by which it is fetched.
        CMaterialRendererManager& renderers = *driver->getMaterialRendererManager();
        EXPECT_TRUE(renderers.beginMaterialRenderer(name, true));
        EXPECT_TRUE(renderers.beginTechnique("main", true));
        EXPECT_TRUE(renderers.addRenderPass(shader.get(), video::detail::renderpass::SRenderState()));
        EXPECT_NE(renderers.endTechnique(true, 0), nullptr);
        const Ptr<CMaterialRenderer> renderer = renderers.getMaterialRenderer(renderers.endMaterialRenderer());
        EXPECT_NE(renderer, nullptr);
        return renderer != nullptr ? CMaterial::allocate(renderer, name) : nullptr;
    }

    std::vector<uint32_t> drawBand(SSkinBuffer& buffer) {
        // Clearing first keeps the previous picture out of the comparison. The streams come from
        // the skinned buffer, but the strip comes from the source mesh, since skinning moves
        // vertices and leaves their order alone.
        clear();
        driver->setMaterial(buffer.material.get(), nullptr);
        driver->draw(buffer.buffer->getVertexStreams().get(), source->getPrimitiveStream(), nullptr);
        driver->setMaterial(nullptr, nullptr);
        return readPixels();
    }

    const tools::SSkinDescription skinDescription = bandSkin();
    // Optional because the database can be built only once the file bytes exist, and TearDown has
    // to end it before the base tears down the device.
    std::optional<CColladaDatabase> database;
    Ptr<CSkinData> skin;
    Ptr<scene::ISceneNode> root;
    Ptr<scene::CMeshBuffer> source;
};

// The covered count looks at the first picture alone, the differing count at both: a pixel black
// in the first and white in the second adds to differing but not to covered.
struct SComparison {
    int covered = 0;
    int differing = 0;
};

// Walks the length of the first picture, so the second must be at least as long; both are read
// back from the same surface.
SComparison compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    SComparison result;
    for (std::size_t i = 0; i < a.size(); ++i) {
        result.covered += a[i] != GLDrawTest::kBlack ? 1 : 0;
        result.differing += a[i] != b[i] ? 1 : 0;
    }
    return result;
}

TEST_P(SkinningGLTest, TheProgramSkinsWithThePaletteAndWeightMaskAsTheProcessorDoes) {
    const Ptr<CMaterial> skinned = makeMaterial("skinned", "attribute vec3 position;\n"
                                                           "attribute vec4 skinweights;\n"
                                                           "attribute vec4 skinindices;\n"
                                                           "uniform mat4 bonematrices[4];\n"
                                                           "uniform vec4 weightmask;\n"
                                                           "void main() {\n"
                                                           "  vec4 p = vec4(position, 1.0);\n"
                                                           "  vec4 w = skinweights * weightmask;\n"
                                                           "  vec4 s = w.x * (bonematrices[int(skinindices.x)] * p)\n"
                                                           "         + w.y * (bonematrices[int(skinindices.y)] * p)\n"
                                                           "         + w.z * (bonematrices[int(skinindices.z)] * p)\n"
                                                           "         + w.w * (bonematrices[int(skinindices.w)] * p);\n"
                                                           "  gl_Position = vec4(s.xyz, 1.0);\n"
                                                           "}\n");
    // Passes the positions through untouched, because the processor has already moved them;
    // skinning here again would apply the bones twice.
    const Ptr<CMaterial> plain = makeMaterial("plain", "attribute vec3 position;\n"
                                                       "void main() { gl_Position = vec4(position, 1.0); }\n");
    ASSERT_NE(skinned, nullptr);
    ASSERT_NE(plain, nullptr);
    const CMaterialRenderer& renderer = *skinned->getMaterialRenderer();
    const uint32_t attributes = collada::detail::ISkinTechnique::getTechniqueAttributeMask(renderer, 0);
    const uint16_t bones = renderer.getParameter(renderer.getParameterIDBySemantic(ESPS_BONE_MATRICES)).arraySize;

    // Each technique gets its own state, so neither can lean on a palette the other computed.
    // Marking everything stale makes the first use look up the bone nodes and build the palette.
    SSkinState gpuState;
    gpuState.mark(SSkinState::kAll);
    collada::detail::CHardwareMatrixSkinTechnique hardware(skin.get(), &gpuState);
    hardware.setRootNode(root.get());
    // More than a question: a yes also turns the skin's data over to static device storage, which
    // the usage and upload checks below depend on.
    ASSERT_TRUE(hardware.isSupported(attributes, bones, skin->getBoneCount()));
    SSkinBuffer gpu;
    gpu.material = skinned;
    hardware.prepareBuffer(gpu, *source, driver, false, SBufferSettings{});
    // The skin's indices and weights go to static device storage, uploaded by the first draw.
    const Ptr<IBuffer> skinData = skin->peekDataBuffer();
    ASSERT_NE(skinData, nullptr);
    EXPECT_EQ(skinData->getUsage(), EBU_STATIC);
    EXPECT_TRUE(skinData->hasStateFlag(IBuffer::EBSF_UPLOAD));
    hardware.applySkinning(0, gpu, *source);
    const std::vector<uint32_t> onTheGPU = drawBand(gpu);
    // After the draw the storage exists and neither an upload nor a recreation is still pending,
    // so the equality checks three flags at once.
    EXPECT_EQ(skinData->getStateFlags() & (IBuffer::EBSF_HAS_STORAGE | IBuffer::EBSF_UPLOAD | IBuffer::EBSF_RECREATE),
              IBuffer::EBSF_HAS_STORAGE);

    SSkinState cpuState;
    cpuState.mark(SSkinState::kAll);
    collada::detail::CSoftwareSkinTechnique software(skin.get(), &cpuState);
    software.setRootNode(root.get());
    SSkinBuffer cpu;
    cpu.material = plain;
    software.prepareBuffer(cpu, *source, driver, true, SBufferSettings{});
    // The storage the driver hands out per draw for the skinned positions.
    video::SVertexStream& position = *cpu.buffer->getVertexStreams()->findStream(EVA_POSITION);
    // Ten vertices of 12 bytes, zeroed. This storage must be in place before applySkinning, which
    // writes the skinned positions into it; the stride of 12 means three packed floats.
    position.buffer = driver->createBuffer(EBT_VERTEX, EBU_CLIENT_MEMORY, vertexCount() * 12,
                                           new uint8_t[vertexCount() * 12](), true);
    position.stride = 12;
    software.applySkinning(0, cpu, *source);
    const std::vector<uint32_t> onTheCPU = drawBand(cpu);

    const SComparison same = compare(onTheGPU, onTheCPU);
    // Guards against two black pictures passing as equal. Unskinned, the band takes 1.4 x 0.5 of
    // the 2 x 2 clip area, about 717 of 4096 pixels, so 500 leaves room for the bending.
    EXPECT_GT(same.covered, 500) << "the band covers a good part of the 64 x 64 picture";
    // Integer division: with 700 pixels covered, 7 may differ.
    EXPECT_LE(same.differing, same.covered / 100) << "at most a few edge pixels round apart";

    // Without the mask the unused weight slots count: the band moves.
    const uint16_t mask = renderer.getParameterIDBySemantic(ESPS_WEIGHT_MASK);
    // 0xFFFF is the ID for a semantic the renderer has no parameter for.
    ASSERT_NE(mask, 0xFFFF);
    const float all[4] = {1, 1, 1, 1};
    // Overwrites the mask the technique set; the band is then drawn with no applySkinning in
    // between, so the program reads this one. The fourth weight of 1 now counts, and the weights
    // sum to 2 instead of 1.
    ASSERT_TRUE(skinned->setParameterRaw(mask, ESPVT_FLOAT4, all, 0));
    const SComparison unmasked = compare(drawBand(gpu), onTheCPU);
    // Ten times the tolerance above, so rounding at the edges cannot satisfy it: with 700 covered
    // pixels, more than 70 must change.
    EXPECT_GT(unmasked.differing, same.covered / 10);
}

INSTANTIATE_TEST_SUITE_P(ES2, SkinningGLTest, ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2),
                         vantor::testing::apiName);

} // namespace
} // namespace skinning_gl_tests
