// Skinned and morphing meshes built from databases: a scene's controller instances skin on the processor by
// their bone nodes (checked against a per-vertex GLM loop), morphs blend by their weights and blend again for
// new weights, and a skin can deform a morph.
#include "vantor/collada/CColladaCameraSceneNode.h"
#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CControllerDataStream.h"
#include "vantor/collada/CModularSkinnedMesh.h"
#include "vantor/collada/CModularSkinnedMeshSceneNode.h"
#include "vantor/collada/CMorphingMesh.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/collada/CSkinnedMesh.h"
#include "vantor/collada/CSkinnedMeshSceneNode.h"
#include "vantor/collada/detail/ISkinTechnique.h"
#include "vantor/io/CAttributes.h"
#include "vantor/os/Timer.h"
#include "vantor/video/CNullDriver.h"

#include "tests/vantor/collada/DatabaseFixture.h"
#include "tests/vantor/video/MaterialTestShader.h"
#include "tools/bdae/CBdaeWriter.h"
#include "tools/bdae/SkinDatabase.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

using namespace vantor;
using namespace vantor::collada;
using tools::SModularDescription;
using tools::SMorphDescription;
using tools::SSkinDescription;

// A character of three buffers over 60 vertices, 5 bones placed by its scene's bone nodes, 1 to 3 weights
// per vertex.
SSkinDescription character(uint32_t seed) {
    // The seed fixes every draw below, so two calls with one seed give the same skin in the same
    // build. The tests compare with the values kept in the description, not with literal numbers,
    // so a new seed needs no new expectations.
    std::mt19937 engine(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    SSkinDescription skin;
    for (int bone = 0; bone < 5; ++bone) {
        const std::string id = "joint" + std::to_string(bone);
        skin.boneNames.push_back(id);
        // Four random components, normalized, make a unit quaternion. The GLM constructor takes w
        // first, while the bone node below stores x, y, z, w; mixing up the two orders would turn
        // the bones differently from what the description says.
        glm::quat rotation = glm::normalize(glm::quat(unit(engine), unit(engine), unit(engine), unit(engine)));
        skin.boneNodes.push_back(
            {id, {unit(engine), unit(engine), unit(engine)}, {rotation.x, rotation.y, rotation.z, rotation.w}});
        // The matrix is stored column by column, so element 13 is the y translation: bone 2 gets
        // -1.0 and bone 4 gets -2.0. The values depend on the bone's index alone and not on the
        // seed, so characters of different seeds share their inverse bind matrices.
        std::array<float, 16> inverse{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        inverse[13] = -0.5f * static_cast<float>(bone);
        skin.inverseBindMatrices.push_back(inverse);
    }
    for (int v = 0; v < 60; ++v) {
        SSkinDescription::SVertex vertex;
        vertex.position = {unit(engine), unit(engine) * 2, unit(engine)};
        vertex.normal = {unit(engine), unit(engine), unit(engine)};
        // One to three slots are filled and share the weight equally, so the weights add up to 1;
        // with three slots each gets 1/3. A bone may be drawn twice for one vertex, which is
        // harmless because its shares simply add up.
        const int used = 1 + static_cast<int>(engine() % 3);
        for (int slot = 0; slot < used; ++slot) {
            vertex.bones[slot] = static_cast<uint8_t>(engine() % 5);
            vertex.weights[slot] = 1.0f / static_cast<float>(used);
        }
        skin.vertices.push_back(vertex);
    }
    // The cuts give vertices 0 to 19, 20 to 44 and 45 to 59. ExpectSkinned repeats these bounds in
    // its own table, so the two must change together.
    skin.bufferStarts = {20, 45};
    return skin;
}

// The vertex number counts from the start of the stream, so its bytes lie at offset + vertex *
// stride; the 12 bytes are three floats. The attribute must be present in the buffer, because the
// found stream is dereferenced at once. Copying with memcpy avoids any demand on the alignment of
// interleaved data.
glm::vec3 ReadStream(const scene::CMeshBuffer& buffer, uint32_t attribute, uint32_t vertex) {
    const video::SVertexStream& stream = *buffer.getVertexStreams()->findStream(attribute);
    glm::vec3 value;
    std::memcpy(&value, stream.buffer->getClientData() + stream.offset + vertex * stream.stride, 12);
    return value;
}

class SkinnedMeshTest : public tests::DatabaseTest {
protected:
    // Writes the bytes to a file, opens it as the fixture's database and builds its scene.
    // Emplacing destroys the database of an earlier call. The skins are bound to the bone nodes
    // after the whole scene exists; a scene that could not be built comes back as null for the
    // test to check.
    Ptr<CRootSceneNode> Build(const std::string& bytes) {
        WriteData("character.bdae", bytes);
        database.emplace("character.bdae");
        Ptr<CRootSceneNode> root = database->constructScene(&driver);
        if (root != nullptr) {
            root->bindSkinnedMeshes();
        }
        return root;
    }

    // The palette as GLM computes it from the scene's bone nodes.
    std::vector<glm::mat4> Palette(CRootSceneNode& root, const SSkinDescription& skin) {
        std::vector<glm::mat4> palette;
        for (std::size_t bone = 0; bone < skin.boneNames.size(); ++bone) {
            const Ptr<scene::ISceneNode> node = root.getSceneNodeFromName(skin.boneNames[bone].c_str());
            // The right factor acts first: a vertex is taken into the bone's space by the inverse
            // bind matrix and then out into the world by the node. The bind shape matrix is left
            // out, so this palette fits only skins that keep it at the identity. Entries follow
            // the order of the bone names, which is what the vertices' bone indices refer to.
            palette.push_back(glm::make_mat4(node->getAbsoluteTransformation().M) *
                              glm::make_mat4(skin.inverseBindMatrices[bone].data()));
        }
        return palette;
    }

    // Compares positions in all three buffers with a plain weighted sum. The buffers must have
    // been prepared for the same pose the palette was taken from. A failed ASSERT leaves just this
    // helper, so the calling test still runs on after it.
    void ExpectSkinned(const CSkinnedMesh& mesh, const SSkinDescription& skin, const std::vector<glm::mat4>& palette,
                       const std::vector<glm::vec3>& sourcePositions) {
        const uint32_t starts[] = {0, 20, 45, 60};
        for (uint32_t b = 0; b < 3; ++b) {
            const scene::CMeshBuffer& buffer = *mesh.getMeshBuffer(b);
            // The vertex numbers run over the whole mesh and do not restart per buffer: buffer 1
            // is read at 20 to 44. Both the streams and the source positions are indexed this way.
            for (uint32_t v = starts[b]; v < starts[b + 1]; ++v) {
                glm::vec3 expected(0);
                // All four slots are summed, so the result relies on the slots that character()
                // leaves untouched having weight zero.
                for (int slot = 0; slot < 4; ++slot) {
                    expected += skin.vertices[v].weights[slot] *
                                glm::vec3(palette[skin.vertices[v].bones[slot]] * glm::vec4(sourcePositions[v], 1));
                }
                const glm::vec3 got = ReadStream(buffer, video::EVA_POSITION, v);
                for (int axis = 0; axis < 3; ++axis) {
                    ASSERT_NEAR(got[axis], expected[axis], 1e-4f) << "buffer " << b << " vertex " << v;
                }
            }
        }
    }

    // The driver is declared before the database, so it is destroyed after it, and whatever the
    // database releases at the end still finds the driver alive.
    video::CNullDriver driver{nullptr, {64, 64}};
    std::optional<CColladaDatabase> database;
};

TEST_F(SkinnedMeshTest, AControllerInstanceSkinsItsBuffersByTheScenesBones) {
    const SSkinDescription skin = character(1);
    const Ptr<CRootSceneNode> root = Build(tools::WriteSkinDatabase(skin));
    ASSERT_NE(root, nullptr);
    const Ptr<scene::ISceneNode> node = root->getSceneNodeFromType(ESNT_COLLADA_SKINNED_MESH);
    ASSERT_NE(node, nullptr);
    // The reference cast throws if the node is not a mesh node, while the pointer cast gives null
    // for another kind of mesh, which the next check catches. The raw pointer takes no ownership:
    // the scene held by root keeps the mesh alive.
    auto* mesh = dynamic_cast<CSkinnedMesh*>(dynamic_cast<CMeshSceneNode&>(*node).getColladaMesh().get());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getMeshType(), IMesh::EMT_SKINNED);
    EXPECT_EQ(mesh->clone(), nullptr);
    ASSERT_EQ(mesh->getMeshBufferCount(), 3u);
    EXPECT_TRUE(mesh->usesSoftwareSkinning());
    // The expected mask has every bit set except bits 0 and 16, that is 0xFFFEFFFE.
    EXPECT_EQ(dynamic_cast<CMeshSceneNode&>(*node).getBatchAttributeMask(), ~0x10001u);

    for (uint32_t b = 0; b < 3; ++b) {
        // Preparing is what fills the skinned streams, so each buffer has to go through it before
        // ExpectSkinned reads them.
        EXPECT_EQ(mesh->onPrepareBuffer(0, &driver, b), kBufferUnprocessed);
    }
    std::vector<glm::vec3> positions;
    for (const auto& vertex : skin.vertices) {
        positions.push_back(glm::make_vec3(vertex.position.data()));
    }
    ExpectSkinned(*mesh, skin, Palette(*root, skin), positions);

    // Output is in world space: the node answers the identity and the mesh's box, which holds the bones.
    EXPECT_TRUE(node->getAbsoluteTransformation().isIdentity());
    const core::aabbox3df& box = node->getTransformedBoundingBox();
    for (const auto& bone : skin.boneNodes) {
        EXPECT_TRUE(box.isPointInside({bone.position[0], bone.position[1], bone.position[2]}));
    }

    // The bones move: the next animation step and frame skin again.
    root->getSceneNodeFromName("joint2")->setPosition({0, 9, 0});
    // The absolute transformations are brought up to date before the mesh animates and before
    // Palette reads them; otherwise the test could compare against the old place of joint2.
    root->updateAbsolutePositionTree(true);
    mesh->onAnimate(16);
    os::Timer::tick();
    for (uint32_t b = 0; b < 3; ++b) {
        mesh->onPrepareBuffer(0, &driver, b);
    }
    ExpectSkinned(*mesh, skin, Palette(*root, skin), positions);
    // The box has to follow joint2 to y = 9; the bound of 8.9 leaves a slack of 0.1. Before the
    // move the bones lay between -1 and 1.
    EXPECT_GT(mesh->getBoundingBox().MaxEdge.Y, 8.9f);
}

TEST_F(SkinnedMeshTest, WithSkinningOffTheSourceIsDrawnByTheNodeAndTheBindShape) {
    SSkinDescription skin = character(2);
    skin.bindShapeMatrix[12] = 3; // a translation by (3, 0, 0)
    const Ptr<CRootSceneNode> root = Build(tools::WriteSkinDatabase(skin));
    const Ptr<scene::ISceneNode> node = root->getSceneNodeFromType(ESNT_COLLADA_SKINNED_MESH);
    auto* mesh = dynamic_cast<CSkinnedMesh*>(dynamic_cast<CMeshSceneNode&>(*node).getColladaMesh().get());
    ASSERT_NE(mesh, nullptr);
    node->setPosition({0, 0, 5});
    node->updateAbsolutePositionTree(false);

    mesh->setSkinningEnabled(false);
    // The streams are looked up after skinning is switched off, because the switch changes which
    // storage the mesh's buffers refer to.
    const video::SVertexStream& drawn = *mesh->getMeshBuffer(1)->getVertexStreams()->findStream(video::EVA_POSITION);
    const video::SVertexStream& source =
        *mesh->getSourceMesh()->getMeshBuffer(1)->getVertexStreams()->findStream(video::EVA_POSITION);
    // With skinning off the mesh hands out the source's own buffer object and no copy, so the
    // pointers themselves must be equal.
    EXPECT_EQ(drawn.buffer, source.buffer);
    EXPECT_EQ(drawn.stride, source.stride);
    // The node's own translation (0, 0, 5) and the bind shape's (3, 0, 0) combine to (3, 0, 5).
    // Undeformed vertices need both, whereas skinned ones are already in world space.
    EXPECT_EQ(node->getAbsoluteTransformation().getTranslation(), core::vector3df(3, 0, 5));

    // Back on: the skinned storage again, and the palette is stale.
    mesh->getSkinState().clear(SSkinState::kAll);
    // All flags were cleared just before, so a stale palette found afterwards can come from this
    // call alone.
    mesh->setSkinningEnabled(true);
    EXPECT_TRUE(mesh->getSkinState().isStale(SSkinState::kPaletteStale));
    // The stream is looked up anew rather than through the earlier reference, as the point is
    // which buffer the mesh refers to now.
    EXPECT_NE(mesh->getMeshBuffer(1)->getVertexStreams()->findStream(video::EVA_POSITION)->buffer, source.buffer);
    EXPECT_TRUE(node->getAbsoluteTransformation().isIdentity());
}

TEST_F(SkinnedMeshTest, AChangedMaterialTechniqueChoosesAndPreparesAgain) {
    const SSkinDescription skin = character(3);
    const Ptr<CRootSceneNode> root = Build(tools::WriteSkinDatabase(skin));
    const Ptr<scene::ISceneNode> node = root->getSceneNodeFromType(ESNT_COLLADA_SKINNED_MESH);
    auto* mesh = dynamic_cast<CSkinnedMesh*>(dynamic_cast<CMeshSceneNode&>(*node).getColladaMesh().get());
    const core::SSharedString name("technique", true);
    // Three techniques without passes, all under one name, so they can be told apart by index
    // only. They have no shader that could ask for GPU skinning, and the test expects the software
    // technique at the end.
    const Ptr<video::CMaterialRenderer> renderer(
        new video::CMaterialRenderer("skinned", {}, {{name, 0, nullptr}, {name, 0, nullptr}, {name, 0, nullptr}}));
    const Ptr<video::CMaterial> material = video::CMaterial::allocate(renderer, "skin");
    mesh->setMaterial(0, material, nullptr);
    // Setting a material forgets the earlier preparation. The buffer stays at kNone until it is
    // next prepared, and the call after this one then records technique 0.
    EXPECT_EQ(mesh->getSkinBuffer(0).preparedTechnique, SSkinBuffer::kNone);
    mesh->onPrepareBuffer(0, &driver, 0);
    EXPECT_EQ(mesh->getSkinBuffer(0).preparedTechnique, 0);
    // Changing the material does not itself touch the mesh. prepareBuffer is what compares the
    // technique with the one it last saw and chooses again.
    material->setTechnique(2);
    mesh->prepareBuffer(0);
    EXPECT_EQ(mesh->getSkinBuffer(0).materialTechnique, 2);
    EXPECT_EQ(mesh->getSkinBuffer(0).preparedTechnique, 2);
    EXPECT_TRUE(mesh->getSkinBuffer(0).technique->isSoftware());
}

TEST_F(SkinnedMeshTest, TheShadersOfTheMaterialTechniqueDecideOnGPUSkinning) {
    const SSkinDescription skin = character(5);
    const Ptr<CRootSceneNode> root = Build(tools::WriteSkinDatabase(skin));
    const Ptr<scene::ISceneNode> node = root->getSceneNodeFromType(ESNT_COLLADA_SKINNED_MESH);
    auto* mesh = dynamic_cast<CSkinnedMesh*>(dynamic_cast<CMeshSceneNode&>(*node).getColladaMesh().get());
    ASSERT_NE(mesh, nullptr);

    // One single-pass technique per case: the attributes its shader reads and its "Bone Matrices" array
    // (the skin has 5 bones).
    constexpr uint32_t kPair = (1u << video::EVA_SKIN_WEIGHTS) | (1u << video::EVA_SKIN_INDICES);
    // GPU skinning needs both conditions at once. The first case has room for 8 matrices but reads
    // no weights or indices, so it stays in software. The second reads the pair and holds exactly
    // the 5 bones needed, so it goes to the GPU. The third reads the pair but holds 4, one too
    // few, and falls back.
    const struct {
        uint32_t attributes;
        uint16_t bones;
        bool software;
    } cases[] = {{1u << video::EVA_POSITION, 8, true}, {kPair | 1u, 5, false}, {kPair | 1u, 4, true}};
    // The vector gets its full size before the loop because each technique is given a pointer to
    // its element; growing it inside the loop would leave earlier pointers dangling.
    std::vector<video::SRenderPass> passes(std::size(cases));
    std::vector<video::CMaterialRenderer::STechnique> techniques;
    const core::SSharedString name("technique", true);
    for (std::size_t t = 0; t < std::size(cases); ++t) {
        Ptr<video::IShader> shader(new vantor::testing::MaterialTestShader(
            &driver, "skinning",
            {vantor::testing::shaderParameter("bones", video::ESPS_BONE_MATRICES, video::ESPVT_FLOAT4X4,
                                              cases[t].bones)}));
        shader->setVertexAttributeMask(cases[t].attributes);
        passes[t].shader = shader;
        techniques.emplace_back(name, 1, &passes[t]);
    }
    const Ptr<video::CMaterialRenderer> renderer(new video::CMaterialRenderer("skinned", {}, techniques));
    const Ptr<video::CMaterial> material = video::CMaterial::allocate(renderer, "skin");
    mesh->setMaterial(0, material, nullptr);
    // The cases run in order on one mesh, so the choice is also checked in both directions: from
    // software to GPU and back to software.
    for (uint8_t t = 0; t < std::size(cases); ++t) {
        material->setTechnique(t);
        mesh->prepareBuffer(0);
        EXPECT_EQ(mesh->getSkinBuffer(0).technique->isSoftware(), cases[t].software) << int(t);
    }
    // The GPU choice moved the skin's indices and weights to static device storage.
    const Ptr<video::IBuffer> data =
        mesh->getMeshBuffer(0)->getVertexStreams()->findStream(video::EVA_SKIN_INDICES)->buffer;
    // By now the last case has returned the buffer to software skinning, yet the stream from the
    // GPU case is still there to be inspected.
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getUsage(), video::EBU_STATIC);
}

TEST_F(SkinnedMeshTest, ControllersThatBuildOnEachOtherInALoopAreCutShort) {
    SSkinDescription skin = character(4);
    skin.sourceReference = skin.controllerName; // the skin deforms itself
    const Ptr<CRootSceneNode> root = Build(tools::WriteSkinDatabase(skin));
    ASSERT_NE(root, nullptr);
    // The scene is still built, and the loop is reported once rather than once per level of
    // nesting.
    EXPECT_EQ(CountLogged("builds on more than"), 1);
}

// The number of weights sets the number of targets. Every list has 60 entries, the vertex count of
// character(), so that a skin from there can be laid over this morph. The weights are those of the
// targets alone; the base's share follows from the method.
SMorphDescription face(uint32_t seed, int32_t method, std::vector<float> weights) {
    std::mt19937 engine(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const auto vectors = [&](int count) {
        std::vector<std::array<float, 3>> out;
        for (int i = 0; i < count; ++i) {
            out.push_back({unit(engine), unit(engine), unit(engine)});
        }
        return out;
    };
    SMorphDescription morph;
    morph.method = method;
    morph.basePositions = vectors(60);
    morph.baseNormals = vectors(60);
    for (std::size_t t = 0; t < weights.size(); ++t) {
        morph.targetPositions.push_back(vectors(60));
        morph.targetNormals.push_back(vectors(60));
    }
    // The weights are moved out last, since the loop above still reads their count.
    morph.weights = std::move(weights);
    return morph;
}

// Here weights[0] belongs to the base and weights[t + 1] to target t, so the list must be one
// longer than the list of targets. The caller works out the base's share. Blended normals are not
// normalized, and the mesh is compared with them in that form.
glm::vec3 Blend(const SMorphDescription& morph, const std::vector<float>& weights, uint32_t vertex, bool normals) {
    const auto& base = normals ? morph.baseNormals : morph.basePositions;
    glm::vec3 sum = weights[0] * glm::make_vec3(base[vertex].data());
    for (std::size_t t = 0; t < morph.targetPositions.size(); ++t) {
        const auto& target = normals ? morph.targetNormals[t] : morph.targetPositions[t];
        sum += weights[t + 1] * glm::make_vec3(target[vertex].data());
    }
    return sum;
}

TEST_F(SkinnedMeshTest, AMorphBlendsByItsWeightsAndAgainForNewWeights) {
    const SMorphDescription morph = face(5, 0, {0.25f, 0.75f});
    const Ptr<CRootSceneNode> root = Build(tools::WriteMorphDatabase(morph));
    ASSERT_NE(root, nullptr);
    CMorphingMesh* mesh = root->findMorphingMesh("face-morph");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getMeshType(), IMesh::EMT_MORPHING);
    // Two morph targets plus the base, which is entry 0; hence the weights changed further down
    // have the indices 1 and 2.
    ASSERT_EQ(mesh->getTargets().size(), 3u);
    // The box is that of the base mesh even though the base has no share in this blend.
    EXPECT_EQ(mesh->getBoundingBox(), mesh->getTargets()[0].mesh->getBoundingBox());

    mesh->onPrepareBuffer(0, &driver, 0);
    const scene::CMeshBuffer& buffer = *mesh->getMeshBuffer(0);
    for (uint32_t v = 0; v < 60; ++v) {
        // With method 0 the base takes what the targets leave of 1: 1 - (0.25 + 0.75) = 0. The
        // result is therefore a mix of the two targets alone.
        const glm::vec3 expected = Blend(morph, {0.0f, 0.25f, 0.75f}, v, false);
        const glm::vec3 expectedNormal = Blend(morph, {0.0f, 0.25f, 0.75f}, v, true);
        for (int axis = 0; axis < 3; ++axis) {
            ASSERT_NEAR(ReadStream(buffer, video::EVA_POSITION, v)[axis], expected[axis], 1e-5f);
            ASSERT_NEAR(ReadStream(buffer, video::EVA_NORMAL, v)[axis], expectedNormal[axis], 1e-5f);
        }
    }
    // The same weights blend nothing again: storage written since stays.
    const video::SVertexStream& positions = *buffer.getVertexStreams()->findStream(video::EVA_POSITION);
    // Zeroes the position of vertex 0, which is taken to lie at the very start of the storage.
    // Were the mesh to blend again for unchanged weights, the old position would come back and the
    // check for zero below would fail.
    std::memset(positions.buffer->getClientData(), 0, 12);
    mesh->onPrepareBuffer(0, &driver, 0);
    EXPECT_EQ(ReadStream(buffer, video::EVA_POSITION, 0), glm::vec3(0));
    // New weights are blended at the next registration.
    mesh->setTargetWeight(1, 0.5f);
    mesh->setTargetWeight(2, 0.25f);
    mesh->onPrepareBuffer(0, &driver, 0);
    // The targets now add up to 0.75, so the base gets 1 - 0.75 = 0.25. One vertex is enough here,
    // as the full comparison was made above.
    const glm::vec3 expected = Blend(morph, {0.25f, 0.5f, 0.25f}, 7, false);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(ReadStream(buffer, video::EVA_POSITION, 7)[axis], expected[axis], 1e-5f);
    }
}

TEST_F(SkinnedMeshTest, ASkinDeformsTheOutputOfAMorph) {
    SSkinDescription skin = character(6);
    // The morph has a single buffer, so the skin laid over it must not be cut into several.
    skin.bufferStarts.clear();
    skin.sourceReference = "face-morph";
    const SMorphDescription morph = face(7, 1, {0.5f});
    const Ptr<CRootSceneNode> root = Build(tools::WriteSkinDatabase(skin, &morph));
    ASSERT_NE(root, nullptr);
    const Ptr<scene::ISceneNode> node = root->getSceneNodeFromType(ESNT_COLLADA_SKINNED_MESH);
    auto* mesh = dynamic_cast<CSkinnedMesh*>(dynamic_cast<CMeshSceneNode&>(*node).getColladaMesh().get());
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(dynamic_cast<CMorphingMesh*>(mesh->getSourceMesh().get()), nullptr);
    // The test prepares just the skin. The morph beneath it is never prepared here by hand, so the
    // skin has to see to it that its source is blended before it reads the positions.
    mesh->onPrepareBuffer(0, &driver, 0);
    const std::vector<glm::mat4> palette = Palette(*root, skin);
    for (uint32_t v = 0; v < 60; ++v) {
        // With method 1 the base keeps its full weight of 1 and the target is added on top, so a
        // position is base + 0.5 * target and the weights need not add up to 1.
        const glm::vec3 blended = Blend(morph, {1.0f, 0.5f}, v, false);
        glm::vec3 expected(0);
        for (int slot = 0; slot < 4; ++slot) {
            expected += skin.vertices[v].weights[slot] *
                        glm::vec3(palette[skin.vertices[v].bones[slot]] * glm::vec4(blended, 1));
        }
        const glm::vec3 got = ReadStream(*mesh->getMeshBuffer(0), video::EVA_POSITION, v);
        for (int axis = 0; axis < 3; ++axis) {
            ASSERT_NEAR(got[axis], expected[axis], 1e-4f) << v;
        }
    }
}

// Gives null for a null node and for a mesh of another kind, but throws for a node that is not a
// mesh node. The result is not counted as a reference; a caller that wants the mesh to outlive its
// scene has to wrap it in a Ptr.
CSkinnedMesh* SkinnedMeshOf(const scene::ISceneNode* node) {
    return node != nullptr
               ? dynamic_cast<CSkinnedMesh*>(dynamic_cast<const CMeshSceneNode&>(*node).getColladaMesh().get())
               : nullptr;
}

TEST_F(SkinnedMeshTest, AStreamedSkinIsReadWhileItsMeshesLiveAndDeformsLikeOneInPlace) {
    SSkinDescription skin = character(1);
    skin.streamed = true;
    Ptr<CRootSceneNode> root = Build(tools::WriteSkinDatabase(skin));
    ASSERT_NE(root, nullptr);
    // This Ptr is a second owner beside the scene node, so the mesh stays valid until both have
    // let go further down.
    Ptr<CSkinnedMesh> mesh(SkinnedMeshOf(root->getSceneNodeFromType(ESNT_COLLADA_SKINNED_MESH).get()));
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->getStream(), nullptr);
    const TResRef<SMeshStream> descriptor = mesh->getStream()->getDescriptor();
    const CResFile& file = *database->getFile();
    EXPECT_EQ(file.findLoadedStream(descriptor), mesh->getStream().get());
    // The count is of meshes that use the block, not of pointers to a mesh: scene and test both
    // hold this one mesh, and the count is still 1.
    EXPECT_EQ(mesh->getStream()->getUseCount(), 1);

    for (uint32_t b = 0; b < 3; ++b) {
        mesh->onPrepareBuffer(0, &driver, b);
    }
    std::vector<glm::vec3> positions;
    for (const auto& vertex : skin.vertices) {
        positions.push_back(glm::make_vec3(vertex.position.data()));
    }
    ExpectSkinned(*mesh, skin, Palette(*root, skin), positions);

    // A second mesh of the skin shares the loaded block and the skin's data.
    Ptr<CSkinnedMesh> second(
        dynamic_cast<CSkinnedMesh*>(database->constructController(&driver, "body-skin", root.get()).get()));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getStream(), mesh->getStream());
    EXPECT_EQ(second->getSkinData(), mesh->getSkinData());
    EXPECT_EQ(mesh->getStream()->getUseCount(), 2);
    second = nullptr;
    EXPECT_EQ(mesh->getStream()->getUseCount(), 1);

    // The last mesh frees the block; the next one reads it again.
    root = nullptr;
    // Scene and test each hold the mesh, so both have to be cleared before the block can go. The
    // descriptor and the file remain usable because the database is still open.
    mesh = nullptr;
    EXPECT_EQ(file.findLoadedStream(descriptor), nullptr);
    // Without a root there are no bone nodes to bind to, but the mesh must still load the block
    // and get its three buffers.
    const Ptr<IMesh> again = database->constructController(&driver, "body-skin", nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(file.findLoadedStream(descriptor), nullptr);
    EXPECT_EQ(again->getMeshBufferCount(), 3u);
}

TEST_F(SkinnedMeshTest, TheLastStreamedMeshLeavesTheSkinsBufferWithACopyWhereItIsStillUsed) {
    SSkinDescription skin = character(2);
    skin.streamed = true;
    // A material technique that skins on the GPU: its shader reads the skin pair and holds 8 bone matrices.
    video::SRenderPass pass;
    pass.shader = new vantor::testing::MaterialTestShader(
        &driver, "skinning",
        {vantor::testing::shaderParameter("bones", video::ESPS_BONE_MATRICES, video::ESPVT_FLOAT4X4, 8)});
    // Room for 8 matrices covers the character's 5 bones, and the pair of weights and indices is
    // read, so both conditions for GPU skinning hold.
    pass.shader->setVertexAttributeMask((1u << video::EVA_SKIN_WEIGHTS) | (1u << video::EVA_SKIN_INDICES) | 1u);
    const Ptr<video::CMaterialRenderer> renderer(
        new video::CMaterialRenderer("skinned", {}, {{core::SSharedString("technique", true), 1, &pass}}));
    // Holders of the skin's GPU buffer besides the skin itself when the last mesh goes; with the GPU technique
    // the mesh's own buffers use it too, and they go first.
    const struct {
        int holders;
        bool gpu;
    } cases[] = {{0, false}, {1, false}, {2, false}, {0, true}, {2, true}};
    for (const auto [holders, gpu] : cases) {
        SCOPED_TRACE(::testing::Message() << holders << (gpu ? " gpu" : ""));
        // The messages are counted per case, so those of the case before must go first.
        log->messages.clear();
        Ptr<CRootSceneNode> root = Build(tools::WriteSkinDatabase(skin));
        ASSERT_NE(root, nullptr);
        CSkinnedMesh* mesh = SkinnedMeshOf(root->getSceneNodeFromType(ESNT_COLLADA_SKINNED_MESH).get());
        ASSERT_NE(mesh, nullptr);
        if (gpu) {
            mesh->setMaterial(0, video::CMaterial::allocate(renderer, "skin"), nullptr);
            mesh->prepareBuffer(0);
            ASSERT_FALSE(mesh->getSkinBuffer(0).technique->isSoftware());
            // On the GPU the mesh's vertex streams refer to the skin's data buffer as well, which
            // shows as a reference count above 1.
            ASSERT_GT(mesh->getSkinData()->peekDataBuffer()->getReferenceCount(), 1);
        }
        Ptr<video::IBuffer> made = mesh->getSkinData()->getDataBuffer(driver);
        // Makes as many counted references as the case asks for; with 0 the vector is empty.
        const std::vector<Ptr<video::IBuffer>> held(holders, made);
        // A plain pointer keeps the buffer in sight without counting as a holder. Once made is
        // cleared, the outside references are exactly those in held. With no holders the buffer
        // may be gone after the scene is, so it is looked at only in the branch below.
        const video::IBuffer* buffer = made.get();
        made = nullptr;
        // The bytes are copied while the block is still loaded, as there is nothing left to
        // compare with once the scene has gone.
        const std::vector<uint8_t> data = mesh->getSkinData()->getVertexData();

        root = nullptr;
        // Two holders still give one message, because one buffer is cloned however many refer to
        // it. The case of no holders on the GPU expects none, so the mesh's own streams must have
        // let go by then. The text has to match the logged one letter by letter, spelling
        // included.
        EXPECT_EQ(CountLogged("Dyanmic Data is used somewhere else, clone the data"), holders > 0 ? 1 : 0);
        if (holders > 0) {
            EXPECT_TRUE(Logged("Dyanmic Data is used somewhere else, clone the data", ELL_INFORMATION));
            // The buffer must now own its bytes instead of pointing into the freed block, and they
            // must equal those saved before.
            EXPECT_TRUE(buffer->hasStateFlag(video::IBuffer::EBSF_OWNS_DATA));
            ASSERT_EQ(buffer->getSize(), data.size());
            EXPECT_EQ(std::memcmp(buffer->getClientData(), data.data(), data.size()), 0);
        }
        // The held references live until the end of the round, so the buffers outlast the database
        // too.
        database.reset();
    }
}

TEST_F(SkinnedMeshTest, AStreamedSkinBlockIsPinnedByItsBytes) {
    // The least skin the engine takes: no bones, no vertices, one buffer without influences.
    SSkinDescription skin;
    skin.streamed = true;
    skin.weightsPerVertex = 1;
    const std::string bytes = tools::WriteSkinDatabase(skin);

    // Two relocation words, then the record (116 bytes), the string record of "#body" (length 6) and the one
    // buffer's influence entry. Word i names its field by the distance from itself; fields hold the distance to
    // their targets.
    std::vector<uint32_t> words(2 + 136 / 4, 0);
    // The block starts at byte 8. Word 0 lies at byte 0, so the field at block offset 72 is 8 + 72
    // = 80 bytes away; word 1 lies at byte 4, so the field at offset 96 is 104 - 4 = 100 bytes
    // away.
    words[0] = 8 + 72;     // the geometry reference
    words[1] = 8 + 96 - 4; // the influence lists
    uint32_t* block = words.data() + 2;
    // The matrix fills block offsets 8 to 71. One row of four floats and one float more make 20
    // bytes from each diagonal element to the next. The value is the bit pattern of 1.0f.
    for (const uint32_t diagonal : {8u, 28u, 48u, 68u}) {
        block[diagonal / 4] = 0x3F800000; // the bind shape matrix: the identity
    }
    // The field at 72 leads to the string's characters at 120, a distance of 48, and the one at 96
    // to the influence entry at 128, a distance of 32. That entry fills the last 8 bytes and stays
    // zero, since the buffer has no influences.
    block[72 / 4] = 120 - 72;
    block[96 / 4] = 128 - 96;
    block[112 / 4] = 1; // weights per vertex
    // The length 6 counts the five characters and the terminating zero. The 8 bytes copied next
    // include the literal's own terminator and fill the string up to offset 128.
    block[116 / 4] = 6;
    std::memcpy(&block[120 / 4], "#body\0\0", 8);
    std::string expected(words.size() * 4, '\0');
    std::memcpy(expected.data(), words.data(), expected.size());
    // The section's size covers the relocation words as well as the block: 2 * 4 + 136 = 144
    // bytes. The section closes the file, so it is compared with the file's last 144 bytes.
    ASSERT_EQ(tools::ReadWord(bytes, SResFileHeader::trailingSectionSize.kOffset), expected.size());
    EXPECT_EQ(bytes.substr(bytes.size() - expected.size()), expected);

    // The descriptor: use count 0, 2 relocation words, the block's place and size, no loaded data.
    WriteData("pinned.bdae", bytes);
    database.emplace("pinned.bdae");
    ASSERT_NE(database->getRoot().get(SResRoot::controllerStreamed), 0);
    const TResRef<SMeshStream> descriptor =
        database->getRoot().get(SResRoot::controllers)[0].get(SController::dataStream);
    ASSERT_TRUE(descriptor);
    // The place is where the relocation words begin, 144 bytes before the end, while the size of
    // 136 counts the block without them. A reader has to skip 4 bytes per relocation word to reach
    // the record.
    const uint32_t stored[] = {0, 2, static_cast<uint32_t>(bytes.size() - expected.size()), 136, 0};
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(decodeLittleEndian<uint32_t>(descriptor.bytes() + 4 * i), stored[i]) << i;
    }
    const Ptr<IMesh> mesh = database->constructController(&driver, "body-skin", nullptr);
    const Ptr<CSkinData> data = dynamic_cast<CSkinnedMesh&>(*mesh).getSkinData();
    ASSERT_NE(data, nullptr);
    // The file holds "#body"; the leading mark is dropped from the name the skin reports.
    EXPECT_EQ(data->getGeometryName(), "body");
    EXPECT_TRUE(data->getBindShapeMatrix().isIdentity());
    EXPECT_EQ(data->getWeightsPerVertex(), 1u);
    EXPECT_EQ(data->getBufferCount(), 1u);
}

TEST_F(SkinnedMeshTest, ADamagedStreamedSkinBlockGivesAMeshWithoutBuffers) {
    SSkinDescription skin = character(3);
    skin.streamed = true;
    const std::string good = tools::WriteSkinDatabase(skin);
    // The descriptor lies in the main data: the words {relocation count, block offset, block size} that name
    // the trailing section.
    const uint32_t trailing = tools::ReadWord(good, SResFileHeader::trailingSectionSize.kOffset);
    const auto blockStart = static_cast<uint32_t>(good.size() - trailing);
    uint32_t at = 0;
    // Steps through the main data word by word until the second of three words equals the start of
    // the trailing section; at then names the relocation count in front of it. The bound keeps all
    // three words ahead of the section, and the check after the loop fails if none was found.
    while (at + 12 < blockStart && tools::ReadWord(good, at + 4) != blockStart) {
        at += 4;
    }
    ASSERT_LT(at + 12, blockStart);
    const uint32_t words = tools::ReadWord(good, at);
    // The correct size is trailing - 4 * words, so a size of trailing runs 4 * words bytes past
    // the end. Adding 0xFFFFFFFC in 32 bits steps back by 4 and would slip past a naive end check.
    // 64 is less than the 116 bytes of the record, and two bytes short is no multiple of 4. A
    // count of 0x40000000 times 4 is 2^32, which is 0 in 32 bits.
    const struct {
        const char* what;
        uint32_t field; // from the relocation count word
        uint32_t value;
    } cases[] = {
        {"offset past the file", 4, 0x7FFFFFF0},
        {"size past the file", 8, trailing},
        {"size wrapping around", 8, 0xFFFFFFFC},
        {"size smaller than a skin", 8, 64},
        {"size not whole words", 8, trailing - 4 * words - 2},
        {"relocation count past the file", 0, 0x40000000},
    };
    for (const auto& damage : cases) {
        SCOPED_TRACE(damage.what);
        log->messages.clear();
        // Each case damages a fresh copy in a single word, so a rejection can be traced to that
        // field.
        std::string bytes = good;
        tools::PatchWord(bytes, at + damage.field, damage.value);
        const Ptr<CRootSceneNode> root = Build(bytes);
        // A bad block costs its mesh the buffers but not the scene: node and mesh still exist,
        // with no buffers and no stream, and one message is logged.
        ASSERT_NE(root, nullptr);
        const CSkinnedMesh* mesh = SkinnedMeshOf(root->getSceneNodeFromType(ESNT_COLLADA_SKINNED_MESH).get());
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->getMeshBufferCount(), 0u);
        EXPECT_EQ(mesh->getStream(), nullptr);
        EXPECT_EQ(CountLogged("streamed controller block at"), 1);
        database.reset();
    }

    // A relocation word that names a field outside the block.
    log->messages.clear();
    std::string bytes = good;
    // The descriptor is left intact here, so the block passes the checks on place and size. The
    // first relocation word then names a field 1048576 bytes on, and that alone must get the block
    // rejected.
    tools::PatchWord(bytes, blockStart, 0x00100000);
    const Ptr<CRootSceneNode> root = Build(bytes);
    EXPECT_EQ(SkinnedMeshOf(root->getSceneNodeFromType(ESNT_COLLADA_SKINNED_MESH).get())->getMeshBufferCount(), 0u);
    EXPECT_EQ(CountLogged("streamed controller block at"), 1);
}

// A module over the character's bones: its own geometry of `vertices` vertices cut into buffers.
SSkinDescription module(const std::string& name, uint32_t vertices, std::vector<uint32_t> starts, uint32_t seed) {
    SSkinDescription skin = character(seed);
    skin.geometryName = name + "-mesh";
    skin.controllerName = name;
    // Cutting the list down keeps the first of the 60 random vertices; a count above 60 would
    // append default ones. The starts have to lie within the new count.
    skin.vertices.resize(vertices);
    skin.bufferStarts = std::move(starts);
    return skin;
}

SModularDescription hero() {
    SModularDescription modular;
    modular.modules = {module("helmet", 12, {}, 11), module("cap", 8, {}, 12), module("armor", 20, {5}, 13)};
    // All modules name their bones joint0 to joint4, but each seed places them differently. Only
    // the helmet keeps its bone nodes, so the scene holds one set that every module is bound to.
    modular.modules[1].boneNodes.clear();
    modular.modules[2].boneNodes.clear();
    // A category lists its name, the module selected at first and the modules to choose from. A
    // selected module is later reported by its index in that list, so the cap is 1 in "head".
    modular.categories = {{"head", "helmet", {"helmet", "cap"}}, {"body", "armor", {"armor"}}};
    // A category with nothing to choose from: it counts among all categories but not among the
    // named ones, and has no module selected.
    modular.extraCategories = {{"spare", "nothing", {}}};
    return modular;
}

class ModularSkinnedMeshTest : public SkinnedMeshTest {
protected:
    // Builds the scene and gives back its modular mesh, or null if the scene or the node is
    // missing. The fixture's node and root own the mesh, so the pointer is good until the next
    // call.
    CModularSkinnedMesh* Hero(const SModularDescription& modular) {
        // The scene of an earlier character goes first, so that the file is read anew.
        node = nullptr;
        root = nullptr;
        root = Build(tools::WriteModularDatabase(modular));
        if (root == nullptr) {
            return nullptr;
        }
        node = root->getSceneNodeFromType(ESNT_COLLADA_MODULAR_SKINNED_MESH);
        return node != nullptr ? dynamic_cast<CModularSkinnedMeshSceneNode&>(*node).getModularMesh() : nullptr;
    }

    // Indices of a merged buffer.
    static std::vector<uint16_t> Indices(const scene::CMeshBuffer& buffer) {
        const video::CPrimitiveStream& primitives = buffer.getPrimitiveStream();
        std::vector<uint16_t> indices(primitives.count);
        // The indices are 16 bits wide, two bytes each, and are read from the start of the index
        // buffer.
        std::memcpy(indices.data(), primitives.indexBuffer->getClientData(), 2 * indices.size());
        return indices;
    }

    // Kept as members so that the raw mesh pointer from Hero stays valid during the test. As
    // members of the derived class they are destroyed before the database and driver of the base.
    Ptr<CRootSceneNode> root;
    Ptr<scene::ISceneNode> node;
};

TEST_F(ModularSkinnedMeshTest, ProcessorSkinnedModulesMergeIntoOneDrawableBuffer) {
    const SModularDescription modular = hero();
    CModularSkinnedMesh* mesh = Hero(modular);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getMeshType(), IMesh::EMT_MODULAR_SKINNED);
    EXPECT_EQ(mesh->getCategoryCount(), 3u);
    EXPECT_EQ(mesh->getNamedCategoryCount(), 2u);
    EXPECT_EQ(mesh->getCategory(0).selectedModule, 0);
    EXPECT_EQ(mesh->getCategory(1).selectedModule, 0);
    EXPECT_EQ(mesh->getCategory(2).selectedModule, -1);
    EXPECT_TRUE(mesh->usesSoftwareSkinning());

    // Helmet (12 vertices) and the armor's two buffers (5 and 15) draw as one buffer of three segments; each
    // segment's indices follow the vertices before it.
    ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
    const CModularSkinnedMesh::SModularBuffer& merged = mesh->getDrawableBuffer(0);
    EXPECT_TRUE(merged.merged);
    ASSERT_EQ(merged.segments.size(), 3u);
    const std::vector<uint16_t> indices = Indices(*mesh->getMeshBuffer(0));
    // 12 + 5 + 15 = 32. The segments start at merged vertices 0, 12 and 17, and since each vertex
    // is used once and in order, index i must be i.
    ASSERT_EQ(indices.size(), 32u);
    for (uint16_t i = 0; i < 32; ++i) {
        EXPECT_EQ(indices[i], i);
    }
    EXPECT_EQ(mesh->getMeshBuffer(0)->getPrimitiveStream().endVertex, 32u);

    // Drawing skins every module into the merged storage, in segment order.
    mesh->onPrepareBuffer(0, &driver, 0);
    // The helmet's description serves for the armor too: bone names and inverse bind matrices are
    // the same in all modules, and the bones' places come from the scene.
    const std::vector<glm::mat4> palette = Palette(*root, modular.modules[0]);
    const scene::CMeshBuffer& drawn = *mesh->getMeshBuffer(0);
    // Counts on across the modules, since the armor's vertices follow the helmet's 12 in the
    // merged buffer. The cap is left out because it is not selected.
    uint32_t at = 0;
    for (const SSkinDescription* skin : {&modular.modules[0], &modular.modules[2]}) {
        for (const auto& vertex : skin->vertices) {
            glm::vec3 expected(0);
            for (int slot = 0; slot < 4; ++slot) {
                expected += vertex.weights[slot] * glm::vec3(palette[vertex.bones[slot]] *
                                                             glm::vec4(glm::make_vec3(vertex.position.data()), 1));
            }
            const glm::vec3 got = ReadStream(drawn, video::EVA_POSITION, at++);
            for (int axis = 0; axis < 3; ++axis) {
                ASSERT_NEAR(got[axis], expected[axis], 1e-4f) << "merged vertex " << at - 1;
            }
        }
    }
    EXPECT_FALSE(mesh->getBoundingBox().isEmpty());
    EXPECT_EQ(mesh->clone(), nullptr);
}

TEST_F(ModularSkinnedMeshTest, CategoriesAreAttributesAndModulesSwapThroughThem) {
    // In place and with each module's skin record streamed from the file (read while the module is built).
    for (const bool streamed : {false, true}) {
        SCOPED_TRACE(streamed ? "streamed" : "in place");
        SModularDescription modular = hero();
        modular.streamed = streamed;
        CModularSkinnedMesh* mesh = Hero(modular);
        ASSERT_NE(mesh, nullptr);
        const Ptr<io::CAttributes> attributes(new io::CAttributes);
        node->serializeAttributes(attributes.get(), nullptr);
        EXPECT_STREQ(attributes->getEnum("head"), "helmet");
        EXPECT_STREQ(attributes->getEnum("body"), "armor");
        // A category without modules is not written as an attribute.
        EXPECT_EQ(attributes->getEnum("spare"), nullptr);

        // Swapping modules back and forth builds and drops their meshes (the sanitizer run checks for leaks).
        for (int round = 0; round < 3; ++round) {
            attributes->setEnum("head", "cap", nullptr);
            node->deserializeAttributes(attributes.get(), nullptr);
            EXPECT_EQ(mesh->getCategory(0).selectedModule, 1);
            // The cap's 8 vertices and the armor's 20 make 28 indices; with the helmet back it is
            // 12 + 20 = 32. The same mesh object is rebuilt in place, so the pointer from Hero
            // stays good through the swaps.
            EXPECT_EQ(Indices(*mesh->getMeshBuffer(0)).size(), 28u);
            attributes->setEnum("head", "helmet", nullptr);
            node->deserializeAttributes(attributes.get(), nullptr);
            EXPECT_EQ(Indices(*mesh->getMeshBuffer(0)).size(), 32u);
        }
        // Choosing the "not used" value empties the category: its mesh is dropped and the merged
        // buffer is left with the armor's two segments. Writing the attributes out again must give
        // the same value, so that an empty category survives saving and loading.
        attributes->setEnum("head", CModularSkinnedMeshSceneNode::kNotUsed, nullptr);
        node->deserializeAttributes(attributes.get(), nullptr);
        EXPECT_EQ(mesh->getCategory(0).selectedModule, -1);
        EXPECT_EQ(mesh->getCategory(0).moduleMesh, nullptr);
        ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
        EXPECT_EQ(mesh->getDrawableBuffer(0).segments.size(), 2u);
        node->serializeAttributes(attributes.get(), nullptr);
        EXPECT_STREQ(attributes->getEnum("head"), CModularSkinnedMeshSceneNode::kNotUsed);
        if (streamed) {
            // Only the module in use keeps its block loaded.
            const TResTableRef<SController> controllers = database->getRoot().get(SResRoot::controllers);
            // Looks a module's controller up by name and asks the file whether the block behind it
            // is in memory.
            const auto loaded = [&](const char* name) {
                const TResRef<SController> controller = controllers.findByName(SController::name, name);
                return database->getFile()->findLoadedStream(controller.get(SController::dataStream)) != nullptr;
            };
            EXPECT_FALSE(loaded("helmet"));
            EXPECT_FALSE(loaded("cap"));
            EXPECT_TRUE(loaded("armor"));
        }
    }
}

TEST_F(ModularSkinnedMeshTest, FixedStorageThatIsTooSmallStopsTheRebuild) {
    CModularSkinnedMesh* mesh = Hero(hero());
    ASSERT_NE(mesh, nullptr);
    mesh->setAllocationMode(CModularSkinnedMesh::EA_FIXED);
    log->messages.clear();
    // The rebuild reports the failure by the result 2 and a single message. The entry for the
    // drawable buffer remains but holds no mesh buffer, so code that walks the entries in fixed
    // mode has to allow for null.
    EXPECT_EQ(mesh->updateBuffer(false), 2);
    EXPECT_EQ(CountLogged("failed to allocate buffer of size"), 1);
    EXPECT_EQ(mesh->getDrawableBuffer(0).meshBuffer, nullptr);
}

} // namespace
