// Skin records read at full width and checked, bone lookup and palette, and processor skinning of whole buffers
// against a plain per-vertex GLM loop over the same skin.
#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/CSkinData.h"
#include "vantor/collada/SSkinBuffer.h"
#include "vantor/collada/SSkinState.h"
#include "vantor/collada/detail/CHardwareMatrixSkinTechnique.h"
#include "vantor/collada/detail/CSoftwareSkinTechnique.h"
#include "vantor/collada/detail/addSkinBonesToBox.h"
#include "vantor/collada/detail/skinVertices.h"
#include "vantor/os/Timer.h"
#include "vantor/scene/CEmptySceneNode.h"
#include "vantor/video/CNullBuffer.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"

#include "tests/vantor/CapturingLogSink.h"
#include "tests/vantor/collada/DatabaseFixture.h"
#include "tools/bdae/SkinDatabase.h"

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <random>

namespace {

using namespace vantor;
using namespace vantor::collada;
using tools::SSkinDescription;

// A skin of random bones and vertices: every vertex has 1 to 4 weights summing to 1, buffers cut the vertices
// into three ranges.
SSkinDescription randomSkin(uint32_t boneCount, uint32_t vertexCount, uint32_t seed) {
    // The fixed seed makes a failing skin come back on the next run of the same build.
    std::mt19937 engine(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    SSkinDescription skin;
    for (uint32_t bone = 0; bone < boneCount; ++bone) {
        skin.boneNames.push_back("Bone" + std::to_string(bone));
        std::array<float, 16> inverse{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // Elements 12 to 14 hold the translation, so each inverse bind matrix is a pure move of
        // less than about one unit per axis and differs from the identity. A palette built without
        // it would be noticed.
        inverse[12] = unit(engine);
        inverse[13] = unit(engine);
        inverse[14] = unit(engine);
        skin.inverseBindMatrices.push_back(inverse);
    }
    for (uint32_t v = 0; v < vertexCount; ++v) {
        SSkinDescription::SVertex vertex;
        vertex.position = {unit(engine) * 5, unit(engine) * 5, unit(engine) * 5};
        vertex.normal = {unit(engine), unit(engine), unit(engine)};
        // The remainder is 0 to 3, so one to four slots are used.
        const uint32_t used = 1 + engine() % 4;
        float total = 0;
        for (uint32_t slot = 0; slot < used; ++slot) {
            // Indices are stored in a byte. With 300 bones a draw of 299 wraps to 43, which is
            // still a valid bone; bones above 255 are therefore not referenced by any vertex. Two
            // slots may name the same bone, and their weights then add up.
            vertex.bones[slot] = static_cast<uint8_t>(engine() % boneCount);
            // Lies between 0.1 and about 2.1. Staying above 0 matters twice: the total cannot be 0
            // in the division below, and a vertex stops at its first zero weight, which would cut
            // off later slots.
            vertex.weights[slot] = 0.1f + (unit(engine) + 1.0f);
            total += vertex.weights[slot];
        }
        // Scales the used weights to a sum of 1: 0.5 and 1.5 become 0.25 and 0.75.
        for (uint32_t slot = 0; slot < used; ++slot) {
            vertex.weights[slot] /= total;
        }
        skin.vertices.push_back(vertex);
    }
    // The starts of the second and third range; the first begins at 0. 300 vertices are cut at 100
    // and 200, 40 at 13 and 26.
    skin.bufferStarts = {vertexCount / 3, 2 * vertexCount / 3};
    return skin;
}

core::matrix4 randomBoneMatrix(std::mt19937& engine) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // Four random numbers make a rotation only after normalising; otherwise the matrix could scale
    // as well.
    core::quaternion rotation(unit(engine), unit(engine), unit(engine), unit(engine));
    rotation.normalize();
    core::matrix4 matrix;
    matrix.setRotationFromQuaternion(rotation);
    matrix.setTranslation({unit(engine) * 3, unit(engine) * 3, unit(engine) * 3});
    return matrix;
}

// Shared ground of the skin tests: Load takes a description through the file format into a
// CSkinData, and MakeSkeleton builds the nodes its bones are matched to. A test combines the two
// through a technique and an SSkinState of its own.
class SkinningTest : public tests::DatabaseTest {
protected:
    // The skin's data as the database holds it.
    Ptr<CSkinData> Load(const SSkinDescription& skin) {
        // The file has to be written before the database of the same name opens it. The result is
        // null if the record is refused, which the refusal test relies on.
        WriteData("skin.bdae", tools::WriteSkinDatabase(skin));
        database.emplace("skin.bdae");
        const TResRef<SSkin> record =
            database->findController(skin.controllerName.c_str()).get(SController::data).as<SSkin>();
        // One buffer more than there are starts, since the first range has no entry of its own.
        return CSkinData::get(*database, record, static_cast<uint32_t>(skin.bufferStarts.size() + 1));
    }

    // A root with one node per bone (names in another case), each at a random absolute matrix.
    void MakeSkeleton(const SSkinDescription& skin, uint32_t seed) {
        std::mt19937 engine(seed);
        // Replaces an earlier tree, so a technique still in use must be given the new root.
        root = new scene::CEmptySceneNode(-1);
        for (const std::string& name : skin.boneNames) {
            Ptr<scene::ISceneNode> node(new scene::CEmptySceneNode(-1));
            std::string upper = name;
            for (char& c : upper) {
                // The cast to unsigned char is needed because toupper is undefined for negative
                // values other than EOF. "Bone0" becomes "BONE0".
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            node->setName(upper.c_str());
            root->addChild(node);
            node->setAbsoluteTransformation(randomBoneMatrix(engine));
        }
    }

    std::optional<CColladaDatabase> database;
    Ptr<scene::ISceneNode> root;
};

// The source buffer of one range of the skin's vertices: positions and normals interleaved over the whole
// vertex array, as a database mesh holds them.
struct SourceBuffer {
    SourceBuffer(const SSkinDescription& skin, uint32_t first, uint32_t end) {
        for (const auto& vertex : skin.vertices) {
            bytes.insert(bytes.end(), vertex.position.begin(), vertex.position.end());
            bytes.insert(bytes.end(), vertex.normal.begin(), vertex.normal.end());
        }
        // The buffer is told not to own the memory, which stays with the vector. It is wrapped
        // only after the last insert, as growing the vector would move the floats; the member
        // order also lets the vector outlive the buffers.
        data = new video::CNullBuffer(video::EBT_VERTEX, video::EBU_CLIENT_MEMORY,
                                      static_cast<uint32_t>(bytes.size() * 4), bytes.data(), false);
        Ptr<video::CVertexStreams> streams = video::CVertexStreams::allocate(0x10001);
        streams->setVertexCount(static_cast<uint32_t>(skin.vertices.size()));
        for (video::SVertexStream& stream : *streams) {
            stream.buffer = data;
            // Six floats per vertex: the position fills bytes 0 to 11, the normal 12 to 23, hence
            // the stride of 24.
            stream.offset = stream.attribute == video::EVA_NORMAL ? 12 : 0;
            stream.componentType = video::EVAVT_FLOAT;
            stream.componentCount = 3;
            stream.stride = 24;
        }
        video::CPrimitiveStream primitives;
        // The range is set here alone; the streams still address the whole vertex array. The end
        // is exclusive, so 100 to 200 counts 100 vertices.
        primitives.firstVertex = first;
        primitives.endVertex = end;
        primitives.count = end - first;
        buffer = new scene::CMeshBuffer(streams, primitives);
    }

    std::vector<float> bytes;
    Ptr<video::IBuffer> data;
    Ptr<scene::CMeshBuffer> buffer;
};

// What the driver hands out per draw: storage for the skinned position and normal streams.
void GiveProcessStorage(SSkinBuffer& buffer, uint32_t vertexCount) {
    // To be called after prepareBuffer, which supplies the streams, and before applySkinning,
    // which writes into them. The storage covers the whole skin, because vertices are addressed by
    // their index in the full array. It starts zeroed, so a buffer left unskinned reads as zeros.
    for (video::SVertexStream& stream : *buffer.buffer->getVertexStreams()) {
        if (stream.attribute == video::EVA_POSITION || stream.attribute == video::EVA_NORMAL) {
            stream.buffer = new video::CNullBuffer(video::EBT_VERTEX, video::EBU_CLIENT_MEMORY, vertexCount * 12,
                                                   new uint8_t[vertexCount * 12](), true);
            stream.stride = 12;
        }
    }
}

glm::vec3 ReadVector(const SSkinBuffer& buffer, uint32_t attribute, uint32_t vertex) {
    const video::SVertexStream& stream = *buffer.buffer->getVertexStreams()->findStream(attribute);
    glm::vec3 value;
    // Adds the stream's offset, then steps by its stride: with offset 0 and stride 12, vertex 3
    // starts at byte 36. The attribute must be present, as the stream found is used without a
    // check.
    std::memcpy(&value, stream.buffer->getClientData() + stream.offset + vertex * stream.stride, 12);
    return value;
}

TEST_F(SkinningTest, BoneCountsAboveAByteAreReadAtFullWidth) {
    SSkinDescription skin = randomSkin(300, 40, 1);
    // Vertices weighted to the last bones, which an 8-bit count would lose.
    skin.vertices[0].bones = {255, 0, 0, 0};
    skin.vertices[0].weights = {1, 0, 0, 0};
    const Ptr<CSkinData> data = Load(skin);
    ASSERT_NE(data, nullptr);
    // Cut to 8 bits, 300 would read as 44.
    EXPECT_EQ(data->getBoneCount(), 300u);
    EXPECT_EQ(data->getBoneName(299), "Bone299");
    EXPECT_EQ(data->getInverseBindMatrix(299)[12], skin.inverseBindMatrices[299][12]);
    EXPECT_EQ(data->getBufferInfluences(0).getBoneCount(), 300u);

    SSkinState state;
    // With everything stale, updatePalette finds the bone nodes as well as computing the matrices,
    // so no buffer has to be prepared for this check.
    state.mark(SSkinState::kAll);
    collada::detail::CSoftwareSkinTechnique technique(data.get(), &state);
    MakeSkeleton(skin, 2);
    technique.setRootNode(root.get());
    technique.updatePalette();
    ASSERT_EQ(state.palette.size(), 300u);
    ASSERT_NE(state.boneMatrices[299], nullptr);
    // A palette entry is the node's absolute matrix times the inverse bind matrix: a vertex first
    // goes into the bone's space, then out to where the bone is now. GLM stores matrices by column
    // too, so the 16 floats can be compared one by one.
    const glm::mat4 expected =
        glm::make_mat4(state.boneMatrices[299]->M) * glm::make_mat4(skin.inverseBindMatrices[299].data());
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(state.palette[299][i], glm::value_ptr(expected)[i], 1e-5f) << i;
    }
}

TEST_F(SkinningTest, RecordsThatDoNotHoldTogetherAreRefused) {
    struct Case {
        const char* name;
        void (*damage)(SSkinDescription&);
    };
    // Each entry spoils one thing in an otherwise good skin of 6 bones and 12 vertices, so a
    // refusal can be traced to it. A vertex has four weight slots, which five exceed; valid bone
    // indices are 0 to 5, so 7 points past the end.
    const Case cases[] = {
        {"five weights per vertex", [](SSkinDescription& s) { s.weightsPerVertex = 5; }},
        {"no weights per vertex", [](SSkinDescription& s) { s.weightsPerVertex = 0; }},
        {"a bone count beyond the name table", [](SSkinDescription& s) { s.storedBoneCount = 100000; }},
        {"a weighted bone the skin lacks", [](SSkinDescription& s) { s.vertices[3].bones[0] = 7; }},
    };
    for (const Case& c : cases) {
        SSkinDescription skin = randomSkin(6, 12, 3);
        c.damage(skin);
        EXPECT_EQ(Load(skin), nullptr) << c.name;
        // Exactly one message per refused skin, which is why the log is emptied after each case.
        EXPECT_EQ(CountLogged("skin refused"), 1) << c.name;
        log->messages.clear();
        // Closes the file before the next case writes another one under the same name.
        database.reset();
    }
}

TEST_F(SkinningTest, TheSkinsDataIsMadeOnceAndKeptByItsFile) {
    const SSkinDescription skin = randomSkin(4, 9, 4);
    const Ptr<CSkinData> first = Load(skin);
    const TResRef<SSkin> record = first->getRecord();
    // Asking again for the same record, with the same count of three buffers, must return the same
    // object and not an equal one.
    EXPECT_EQ(CSkinData::get(*database, record, 3), first);
    video::CNullDriver driver(nullptr, {16, 16});
    const Ptr<video::IBuffer> buffer = first->getDataBuffer(driver);
    ASSERT_NE(buffer, nullptr);
    // Each of the 9 vertices takes 20 bytes: 4 for the bone indices, then 16 for four float
    // weights.
    EXPECT_EQ(buffer->getSize(), 9u * 20u);
    EXPECT_EQ(first->getDataBuffer(driver), buffer);
    EXPECT_EQ(buffer->getUsage(), video::EBU_CLIENT_MEMORY);

    // A material technique the GPU cannot serve leaves it in client memory; one it can moves it to static
    // device storage, to be uploaded once.
    SSkinState state;
    collada::detail::CHardwareMatrixSkinTechnique technique(first.get(), &state);
    constexpr uint32_t kPair = (1u << video::EVA_SKIN_WEIGHTS) | (1u << video::EVA_SKIN_INDICES);
    // The arguments are the attribute mask, the size of the palette array and the bone count. An
    // array of 2 cannot hold 4 bones, and a refusal must leave the buffer as it was.
    EXPECT_FALSE(technique.isSupported(kPair, 2, 4));
    EXPECT_EQ(buffer->getUsage(), video::EBU_CLIENT_MEMORY);
    EXPECT_TRUE(technique.isSupported(kPair, 4, 4));
    EXPECT_EQ(buffer->getUsage(), video::EBU_STATIC);
    EXPECT_TRUE(buffer->hasStateFlag(video::IBuffer::EBSF_UPLOAD | video::IBuffer::EBSF_RECREATE));
}

TEST_F(SkinningTest, BonesAreFoundByNameIgnoringCaseAndMissingOnesKeepTheIdentity) {
    SSkinDescription skin = randomSkin(3, 6, 5);
    // The skeleton made below has two nodes, so this third bone finds no match.
    skin.boneNames[2] = "Nowhere";
    const Ptr<CSkinData> data = Load(skin);
    MakeSkeleton(randomSkin(2, 1, 5), 6);
    // A later node of the same name is not taken.
    Ptr<scene::ISceneNode> twin(new scene::CEmptySceneNode(-1));
    twin->setName("bone0");
    root->addChild(twin);

    SSkinState state;
    state.mark(SSkinState::kAll);
    collada::detail::CHardwareMatrixSkinTechnique technique(data.get(), &state);
    technique.setRootNode(root.get());
    technique.updatePalette();
    ASSERT_EQ(state.boneMatrices.size(), 3u);
    // Compares addresses: the state points at the node's own matrix, so a moved bone is seen
    // without looking it up again. It also proves that the first child was taken and not the twin
    // added last.
    EXPECT_EQ(state.boneMatrices[0], &root->getFirstChild()->getAbsoluteTransformation());
    EXPECT_EQ(state.boneMatrices[2], nullptr);
    // The missing bone's entry is the identity itself, not its inverse bind matrix, which carries
    // a random move.
    EXPECT_TRUE(state.palette[2].isIdentity());
    // Building the palette clears both flags; a later call has nothing to do until something is
    // marked again.
    EXPECT_FALSE(state.isStale(SSkinState::kPaletteStale | SSkinState::kBoneNodesStale));
}

TEST_F(SkinningTest, SoftwareSkinningMatchesAPerVertexGLMLoop) {
    const SSkinDescription skin = randomSkin(24, 300, 7);
    const Ptr<CSkinData> data = Load(skin);
    ASSERT_NE(data, nullptr);
    MakeSkeleton(skin, 8);
    video::CNullDriver driver(nullptr, {16, 16});
    SSkinState state;
    state.mark(SSkinState::kAll);
    collada::detail::CSoftwareSkinTechnique technique(data.get(), &state);
    technique.setRootNode(root.get());

    std::vector<glm::mat4> palette;
    for (uint32_t bone = 0; bone < 24; ++bone) {
        // MakeSkeleton adds the nodes in bone order, so bone n is the child reached after n steps.
        const scene::ISceneNode* node = root->getFirstChild();
        for (uint32_t i = 0; i < bone; ++i) {
            node = node->getNextSibling();
        }
        // The reference palette is built from the description and the nodes alone, so it shares no
        // code with the technique under test.
        palette.push_back(glm::make_mat4(node->getAbsoluteTransformation().M) *
                          glm::make_mat4(skin.inverseBindMatrices[bone].data()));
    }
    // Must agree with the cuts randomSkin makes for 300 vertices; the fourth value closes the last
    // range.
    const uint32_t starts[] = {0, 100, 200, 300};
    for (uint32_t b = 0; b < 3; ++b) {
        SourceBuffer source(skin, starts[b], starts[b + 1]);
        SSkinBuffer buffer;
        // Set before prepareBuffer, which uses it to place the skin streams, as checked at the end
        // of the loop.
        buffer.firstVertex = starts[b];
        technique.prepareBuffer(buffer, *source.buffer, &driver, false, SBufferSettings{});
        // 300 and not 100, because the skinned vertices of buffer 2 lie at indices 200 to 299.
        GiveProcessStorage(buffer, 300);
        // The index b picks the influence lists of this buffer; it has to match the range held by
        // the source.
        technique.applySkinning(b, buffer, *source.buffer);
        for (uint32_t v = starts[b]; v < starts[b + 1]; ++v) {
            const auto& vertex = skin.vertices[v];
            glm::vec4 position(0);
            glm::vec3 normal(0);
            for (int slot = 0; slot < 4; ++slot) {
                const glm::mat4& m = palette[vertex.bones[slot]];
                position += vertex.weights[slot] * (m * glm::vec4(glm::make_vec3(vertex.position.data()), 1));
                // The 3 x 3 part drops the translation, which must not affect a direction. The
                // blended normal is not brought back to length 1, so the technique's result is
                // expected unnormalised as well.
                normal += vertex.weights[slot] * (glm::mat3(m) * glm::make_vec3(vertex.normal.data()));
            }
            const glm::vec3 gotPosition = ReadVector(buffer, video::EVA_POSITION, v);
            const glm::vec3 gotNormal = ReadVector(buffer, video::EVA_NORMAL, v);
            for (int axis = 0; axis < 3; ++axis) {
                // ASSERT stops at the first wrong vertex, where EXPECT could report hundreds.
                ASSERT_NEAR(gotPosition[axis], position[axis], 1e-4f) << "vertex " << v;
                ASSERT_NEAR(gotNormal[axis], normal[axis], 1e-4f) << "vertex " << v;
            }
        }
        // The skin pair addresses the shared data at the buffer's first vertex.
        const video::CVertexStreams& streams = *buffer.buffer->getVertexStreams();
        // Buffer 1 starts at vertex 100, so its indices begin at byte 2000 and its weights at
        // 2004.
        EXPECT_EQ(streams[buffer.skinIndicesStream].offset, starts[b] * 20);
        EXPECT_EQ(streams.findStream(video::EVA_SKIN_WEIGHTS)->offset, starts[b] * 20 + 4);
        EXPECT_EQ(streams[buffer.skinIndicesStream].buffer, data->peekDataBuffer());
    }
}

TEST_F(SkinningTest, WithTheKeepFlagABufferIsSkinnedOncePerFrame) {
    const SSkinDescription skin = randomSkin(2, 6, 9);
    const Ptr<CSkinData> data = Load(skin);
    MakeSkeleton(skin, 10);
    video::CNullDriver driver(nullptr, {16, 16});
    // Both settings go through the same steps; the expected results differ in the middle check
    // alone.
    for (const bool keep : {true, false}) {
        SSkinState state;
        state.mark(SSkinState::kAll);
        collada::detail::CSoftwareSkinTechnique technique(data.get(), &state);
        // Set before prepareBuffer, so the buffer is prepared with this default.
        technique.setKeepDefault(keep);
        technique.setRootNode(root.get());
        // Six vertices are cut at 2 and 4, so buffer 0 holds vertices 0 and 1.
        SourceBuffer source(skin, 0, 2);
        SSkinBuffer buffer;
        EXPECT_EQ(technique.prepareBuffer(buffer, *source.buffer, &driver, false, SBufferSettings{}), 1u);
        GiveProcessStorage(buffer, 6);
        technique.applySkinning(0, buffer, *source.buffer);
        const glm::vec3 before = ReadVector(buffer, video::EVA_POSITION, 0);
        // The bones move within the same frame.
        root->getFirstChild()->setAbsoluteTransformation(core::matrix4().setTranslation({50, 0, 0}));
        root->getFirstChild()->getNextSibling()->setAbsoluteTransformation(core::matrix4().setTranslation({50, 0, 0}));
        // Tells the state that the bones have moved. Without the mark the palette could be taken
        // as current, and the run without the flag would prove nothing.
        state.mark(SSkinState::kAnimated);
        technique.applySkinning(0, buffer, *source.buffer);
        const glm::vec3 after = ReadVector(buffer, video::EVA_POSITION, 0);
        // With the flag the second call in the frame leaves the old positions; without it they are
        // computed anew. One comparison covers both, as it must equal the flag.
        EXPECT_EQ(before == after, keep) << "keep " << keep;
        // The next frame skins again.
        os::Timer::tick();
        technique.applySkinning(0, buffer, *source.buffer);
        // The values cannot meet by chance. Both bones now sit at x = 50, and vertex and bind
        // offsets take away at most 6, so x is at least 44, while the earlier position lies within
        // about 14 of the origin.
        EXPECT_NE(ReadVector(buffer, video::EVA_POSITION, 0), before) << "keep " << keep;
        // The same seed restores the matrices that were overwritten above, so the second round
        // starts as the first did. The technique gets the new root because the old tree is
        // released here.
        MakeSkeleton(skin, 10);
        technique.setRootNode(root.get());
    }
}

TEST_F(SkinningTest, InfluencesBeyondTheBuffersRangeLeaveItUnskinned) {
    // 30 vertices are cut at 10 and 20, which gives buffer 0 its ten.
    const SSkinDescription skin = randomSkin(3, 30, 11);
    const Ptr<CSkinData> data = Load(skin);
    MakeSkeleton(skin, 12);
    video::CNullDriver driver(nullptr, {16, 16});
    SSkinState state;
    state.mark(SSkinState::kAll);
    collada::detail::CSoftwareSkinTechnique technique(data.get(), &state);
    technique.setRootNode(root.get());
    // Buffer 0's lists name vertices 0 to 9; a range of 5 vertices cannot take them.
    SourceBuffer source(skin, 0, 5);
    SSkinBuffer buffer;
    technique.prepareBuffer(buffer, *source.buffer, &driver, false, SBufferSettings{});
    GiveProcessStorage(buffer, 30);
    // A sink of its own, hiding the fixture's, so that the message count at the end covers the two
    // applySkinning calls and nothing logged before.
    vantor::testing::ScopedCapturingLogSink log;
    technique.applySkinning(0, buffer, *source.buffer);
    // Still the zeros from GiveProcessStorage: the whole buffer is left alone, not just the
    // vertices out of range.
    EXPECT_EQ(ReadVector(buffer, video::EVA_POSITION, 0), glm::vec3(0));
    // No frame is recorded for a buffer that was not skinned.
    EXPECT_EQ(buffer.frameStamp, -1);
    EXPECT_TRUE(log->contains("software skinning: the influences of buffer 0 name 10 vertices, the buffer holds 5: "
                              "not skinned"));
    // Said once, not every frame.
    os::Timer::tick();
    technique.applySkinning(0, buffer, *source.buffer);
    EXPECT_EQ(log->messages.size(), 1u);
}

TEST_F(SkinningTest, LightVectorsFollowTheBonesAndAVertexStopsAtItsFirstZeroWeight) {
    SSkinDescription skin;
    skin.boneNames = {"a", "b", "c"};
    SSkinDescription::SVertex vertex;
    vertex.position = {1, 2, 3};
    vertex.normal = {0, 0, 1};
    // The zero sits between two weights that are not zero. If the loop skipped it and went on,
    // bone 2 would add half of its far move.
    vertex.bones = {0, 1, 2, 0};
    vertex.weights = {1.0f, 0.0f, 0.5f, 0.0f};
    skin.vertices = {vertex};
    skin.weightsPerVertex = 3;
    const Ptr<CSkinData> data = Load(skin);
    ASSERT_NE(data, nullptr);

    // Bone 0 turns a quarter about z and moves by 10 along x; bone 2, which the zero weight hides, moves far.
    core::matrix4 palette[3];
    // These elements send the x axis to y and the y axis to -x, a quarter turn; the rest of the
    // matrix stays the identity.
    palette[0].M[0] = 0;
    palette[0].M[1] = 1;
    palette[0].M[4] = -1;
    palette[0].M[5] = 0;
    palette[0].setTranslation({10, 0, 0});
    palette[2].setTranslation({0, 100, 0});
    float position[3];
    float normal[3];
    float color[4];
    collada::detail::SSkinStream streams[2];
    const float sourcePosition[3] = {1, 2, 3};
    // Differs on purpose from the normal stored in the skin: the function must take its input from
    // the streams and only bones and weights from the skin's data.
    const float sourceNormal[3] = {1, 0, 0};
    // Source pointer and stride, then target pointer and stride. Stream 0 is the position and
    // stream 1 the normal.
    streams[0] = {reinterpret_cast<const uint8_t*>(sourcePosition), 12, reinterpret_cast<uint8_t*>(position), 12};
    streams[1] = {reinterpret_cast<const uint8_t*>(sourceNormal), 12, reinterpret_cast<uint8_t*>(normal), 12};
    collada::detail::SSkinLight light;
    light.directional = true;
    light.vector[0] = 2; // normalised before use
    light.vector[1] = 0;
    light.vector[2] = 0;
    light.color = reinterpret_cast<uint8_t*>(color);
    collada::detail::skinVerticesWithLight(*data, 0, 1, palette, streams, 2, light);
    // The turn takes (1, 2, 3) to (-2, 1, 3), and the move by 10 along x gives (8, 1, 3). Had bone
    // 2 counted with its 0.5, y would be 52.
    EXPECT_FLOAT_EQ(position[0], 8);
    EXPECT_FLOAT_EQ(position[1], 1);
    EXPECT_FLOAT_EQ(position[2], 3);
    // (1, 0, 0) turns into (0, 1, 0); the move by 10 must not show up in a normal.
    EXPECT_FLOAT_EQ(normal[0], 0);
    EXPECT_FLOAT_EQ(normal[1], 1);
    // The light (1, 0, 0) in bone 0's space is (0, -1, 0).
    EXPECT_FLOAT_EQ(color[0], 0.5f);
    // Each component is stored as half its value plus 0.5, to fit the range 0 to 1: -1 becomes 0
    // and 0 becomes 0.5. The fourth component is a constant 1.
    EXPECT_FLOAT_EQ(color[1], 0.0f);
    EXPECT_FLOAT_EQ(color[2], 0.5f);
    EXPECT_FLOAT_EQ(color[3], 1.0f);

    // A point light lies at the light's position minus the vertex position.
    light.directional = false;
    light.vector[0] = 1;
    light.vector[1] = 2;
    // Minus the source position (1, 2, 3) this leaves (0, 0, 10), or (0, 0, 1) at length 1. The
    // turn about z does not change it, so the colour is (0.5, 0.5, 1). The skinned position (8, 1,
    // 3) would give another result.
    light.vector[2] = 13;
    collada::detail::skinVerticesWithLight(*data, 0, 1, palette, streams, 2, light);
    EXPECT_FLOAT_EQ(color[0], 0.5f);
    EXPECT_FLOAT_EQ(color[1], 0.5f);
    EXPECT_FLOAT_EQ(color[2], 1.0f);
}

TEST_F(SkinningTest, TheBoxFollowsTheBonesByTwoCornersOrByTheirPositions) {
    SSkinDescription skin = randomSkin(3, 6, 13);
    // Each box lists its smallest corner, then its largest. The third reaches down to -2, so it
    // would show in the result if a bone without a node were counted.
    skin.boneBoxes = {{-1, -1, -1, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, {-2, -2, -2, -1, -1, -1}};
    const Ptr<CSkinData> withBoxes = Load(skin);
    ASSERT_NE(withBoxes, nullptr);
    // Bone 0 turns 45 degrees about z at (5, 0, 0); bone 1 stays at the origin; bone 2 has no node.
    core::matrix4 turned;
    // A quaternion takes half the angle: 0.3926991 is an eighth of pi, half of 45 degrees.
    turned.setRotationFromQuaternion(core::quaternion(0, 0, std::sin(0.3926991f), std::cos(0.3926991f)));
    turned.setTranslation({5, 0, 0});
    const core::matrix4 still;
    const core::matrix4* bones[] = {&turned, &still, nullptr};
    // Starts empty and not at the origin, since the function extends the box it is given.
    core::aabbox3df box = core::aabbox3df::empty();
    collada::detail::addSkinBonesToBox(*withBoxes, bones, 3, box);
    // The two transformed corners of bone 0 share x = 5, so the box is far narrower than the eight-corner hull.
    EXPECT_NEAR(box.MinEdge.X, 0.0f, 1e-5f);
    // The corners (-1, -1) and (1, 1) turn to (0, -1.414) and (0, 1.414), then move to x = 5.
    // Turning all eight corners would reach x = 6.414. The lower end at 0 comes from bone 1.
    EXPECT_NEAR(box.MaxEdge.X, 5.0f, 1e-5f);
    EXPECT_NEAR(box.MinEdge.Y, -std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(box.MaxEdge.Y, std::sqrt(2.0f), 1e-5f);
    // From bone 0; the skipped bone 2 would have pulled it down to -2.
    EXPECT_NEAR(box.MinEdge.Z, -1.0f, 1e-5f);

    // Without bone boxes the bones' positions count, the last of 300 bones too.
    database.reset();
    const Ptr<CSkinData> many = Load(randomSkin(300, 4, 14));
    // Sized up front, so the addresses collected below stay valid. The later change to the last
    // matrix is seen through them.
    std::vector<core::matrix4> matrices(300);
    std::vector<const core::matrix4*> pointers;
    for (core::matrix4& matrix : matrices) {
        pointers.push_back(&matrix);
    }
    matrices[299].setTranslation({0, 0, 42});
    box = core::aabbox3df::empty();
    collada::detail::addSkinBonesToBox(*many, pointers.data(), 300, box);
    // Reached only if bone 299 is visited; the other 299 matrices are identities and keep the
    // lower end at 0.
    EXPECT_EQ(box.MaxEdge.Z, 42.0f);
    EXPECT_EQ(box.MinEdge.Z, 0.0f);
}

TEST_F(SkinningTest, TheGPUTechniqueHandsTheMaterialAWeightMaskForTheSkinsWeights) {
    SSkinDescription skin = randomSkin(3, 6, 15);
    skin.weightsPerVertex = 2;
    // randomSkin may have filled up to four slots, so the weights are rewritten to fit the two per
    // vertex now declared and still sum to 1.
    for (auto& vertex : skin.vertices) {
        vertex.weights = {0.5f, 0.5f, 0, 0};
    }
    const Ptr<CSkinData> data = Load(skin);
    ASSERT_NE(data, nullptr);
    MakeSkeleton(skin, 16);
    // The renderer declares a weight mask and no bone matrices, so the mask can be checked by
    // itself, without a GL program.
    const Ptr<video::CMaterialRenderer> renderer(new video::CMaterialRenderer(
        "skinned", {video::SShaderParameterDef("mask", video::ESPS_WEIGHT_MASK, video::ESPVT_FLOAT4, 1, 0)}));
    SSkinState state;
    state.mark(SSkinState::kAll);
    collada::detail::CHardwareMatrixSkinTechnique technique(data.get(), &state);
    technique.setRootNode(root.get());
    SSkinBuffer buffer;
    buffer.material = video::CMaterial::allocate(renderer, "skin");
    SourceBuffer source(skin, 0, 2);
    technique.applySkinning(0, buffer, *source.buffer);
    // The missing palette parameter is reported as 0xFFFF, while the mask is found at ID 0. Zero
    // is thus a valid ID and must not be read as absent.
    EXPECT_EQ(technique.getHardwareData(*renderer).boneMatrices, 0xFFFF);
    EXPECT_EQ(technique.getHardwareData(*renderer).weightMask, 0);
    float mask[4] = {};
    ASSERT_TRUE(buffer.material->getParameterVector4(0, 0, mask));
    // One for each of the two weights the skin stores and zero for the others, so the program can
    // multiply by it and drop slots that hold attribute defaults.
    EXPECT_EQ(mask[0], 1.0f);
    EXPECT_EQ(mask[1], 1.0f);
    EXPECT_EQ(mask[2], 0.0f);
    EXPECT_EQ(mask[3], 0.0f);
    // The palette is computed for the three bones even though this material has no parameter to
    // receive it.
    EXPECT_EQ(state.palette.size(), 3u);
}

// Needs no fixture: the decision is a static function of three numbers.
TEST(HardwareSkinTechnique, NeedsTheSkinStreamsAndAPaletteArrayHoldingEveryBone) {
    constexpr uint32_t kPair = (1u << video::EVA_SKIN_WEIGHTS) | (1u << video::EVA_SKIN_INDICES);
    struct Case {
        uint32_t mask;
        uint32_t arraySize;
        uint32_t bones;
        bool supported;
    };
    // An array exactly as large as the bone count is enough, and 300 bones pass, so the count is
    // not cut to a byte. Weights without indices are refused. So is an array of 0 for 0 bones,
    // although it would hold them.
    const Case cases[] = {
        {kPair | 1, 40, 40, true}, {kPair | 1, 32, 40, false},
        {kPair, 300, 300, true},   {1u << video::EVA_SKIN_WEIGHTS, 40, 4, false},
        {kPair, 0, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(collada::detail::CHardwareMatrixSkinTechnique::isTechniqueSupported(c.mask, c.arraySize, c.bones), c.supported)
            << c.arraySize << " for " << c.bones;
    }
}

} // namespace
