// Meshes built from geometry records: shared and streamed mesh buffers, the buffers' streams and indices, damaged
// mesh data, and mesh nodes built from geometry instances with their materials.
#include "vantor/collada/CColladaCameraSceneNode.h"
#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/CColladaLightSceneNode.h"
#include "vantor/collada/CMesh.h"
#include "vantor/collada/CMeshSceneNode.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CMaterialVertexAttributeMap.h"
#include "vantor/video/CNullBuffer.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/CNullShader.h"

#include "tests/vantor/collada/DatabaseFixture.h"
#include "tools/bdae/CBdaeWriter.h"
#include "tools/bdae/MeshDatabase.h"

#include <gtest/gtest.h>

namespace {

using namespace vantor::collada;
using vantor::Ptr;
using vantor::video::CNullDriver;

// A triangle and a quad of the same vertices, in two buffers, with normals and texture coordinates.
tools::SMeshSource TwoBufferMesh(const std::string& name) {
    tools::SMeshSource mesh;
    mesh.name = name;
    mesh.positions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 2};
    mesh.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    mesh.texCoords = {0, 0, 1, 0, 1, 1, 0, 1};
    mesh.buffers = {{0, 1, 2}, {0, 1, 2, 0, 2, 3}};
    return mesh;
}

tools::SMeshDatabaseSource MeshDatabase(bool streamed) {
    tools::SMeshDatabaseSource source;
    source.meshes = {TwoBufferMesh("panel"), tools::MakeGridMesh("grid", 2, 4.0f)};
    source.materials = {{"red", {1, 0, 0, 1}}, {"blue", {0, 0, 1, 1}}};
    source.lights = {{"lamp", 1, 0xFF2040FFu, 3.0f, {1, 0.5f, 0.25f}}};
    source.nodes = {{"front", {0, 0, 5}, {0, 0, 0, 1}, 0, {0, 1}}, {"light", {0, 0, 2}, {0, 0, 0, 1}, -1, {}, 0}};
    source.streamed = streamed;
    return source;
}

// Builds materials with the record's "diffuseColor" as their renderer's only parameter.
class ColorMaterialFactory : public CColladaFactory {
public:
    Ptr<vantor::video::CMaterial> createMaterial(const CColladaDatabase& /*database*/,
                                                 vantor::video::IVideoDriver* /*driver*/,
                                                 const TResRef<SMaterial>& record, CRootSceneNode* /*root*/) override {
        using namespace vantor::video;
        const SShaderParameterDef color("Color", ESPS_NONE, ESPVT_FLOAT4, 1, 0xFFFFFFFF);
        const Ptr<CMaterialRenderer> renderer(new CMaterialRenderer(
            "color", {color}, {CMaterialRenderer::STechnique(vantor::core::SSharedString("main"), 0, nullptr)}));
        Ptr<CMaterial> material = CMaterial::allocate(renderer, record.get(SMaterial::id));
        const TResRef<SMaterialParameter> parameter = record.get(SMaterial::parameters)[0];
        float values[4] = {};
        for (uint32_t i = 0; i < 4; ++i) {
            values[i] =
                parameter.get(SMaterialParameter::values).advanced(4 * i).as<SFloatValue>().get(SFloatValue::value);
        }
        material->setParameterRaw(0, ESPVT_FLOAT4, values, 0);
        ++materialsMade;
        return material;
    }
    int materialsMade = 0;
};

class CColladaMeshTest : public tests::DatabaseTest {
protected:
    CColladaDatabase Open(const char* name, const std::string& bytes, CColladaFactory* factory = nullptr) {
        WriteData(name, bytes);
        return CColladaDatabase(name, factory);
    }
    Ptr<CMesh> Mesh(const CColladaDatabase& database, const char* geometry) {
        return Ptr<CMesh>(dynamic_cast<CMesh*>(database.constructGeometry(driver.get(), geometry).get()));
    }

    Ptr<CNullDriver> driver{new CNullDriver(nullptr, {64, 64})};
};

TEST_F(CColladaMeshTest, BuffersDescribeTheRecordsStreamsAndIndices) {
    for (const bool streamed : {false, true}) {
        SCOPED_TRACE(streamed ? "streamed" : "in the image");
        const CColladaDatabase database = Open("mesh.bdae", tools::WriteMeshDatabase(MeshDatabase(streamed)));
        const Ptr<CMesh> mesh = Mesh(database, "panel");
        ASSERT_NE(mesh, nullptr);
        EXPECT_STREQ(mesh->getId(), "panel");
        ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
        EXPECT_EQ(mesh->getBoundingBox(),
                  vantor::core::aabbox3df(vantor::core::vector3df(0, 0, 0), vantor::core::vector3df(1, 1, 2)));
        const Ptr<vantor::scene::CMeshBuffer> quad = mesh->getMeshBuffer(1);
        ASSERT_NE(quad, nullptr);
        const vantor::video::CVertexStreams& streams = *quad->getVertexStreams();
        EXPECT_EQ(streams.getVertexCount(), 4u);
        ASSERT_EQ(streams.getStreamCount(), 3u);
        // Position, TexCoord0, Normal over one interleaved buffer of stride 32.
        const struct { uint32_t attribute, offset, components; } expected[] = {{0, 0, 3}, {1, 24, 2}, {16, 12, 3}};
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(streams[i].attribute, expected[i].attribute);
            EXPECT_EQ(streams[i].offset, expected[i].offset);
            EXPECT_EQ(streams[i].componentCount, expected[i].components);
            EXPECT_EQ(streams[i].stride, 32u);
            EXPECT_EQ(streams[i].buffer, streams[0].buffer);
        }
        const float* vertex3 = reinterpret_cast<const float*>(streams[0].buffer->getClientData() + 3 * 32);
        EXPECT_EQ(vertex3[2], 2.0f);
        const vantor::video::CPrimitiveStream& primitives = quad->getPrimitiveStream();
        EXPECT_EQ(primitives.count, 6u);
        EXPECT_EQ(primitives.indexType, vantor::video::EIT_16BIT);
        const auto* indices = reinterpret_cast<const uint16_t*>(primitives.indexBuffer->getClientData());
        EXPECT_EQ(indices[5], 3);
        EXPECT_EQ(mesh->getMaterial(2), nullptr);
        EXPECT_EQ(mesh->getMeshBuffer(2), nullptr);
        ASSERT_TRUE(mesh->getMeshData());
        EXPECT_EQ(mesh->getMeshData().get(SMesh::vertexCount), 4);
    }
}

TEST_F(CColladaMeshTest, MeshesOfOneGeometryShareBuffersOnlyWhenTheFactorySaysSo) {
    class NotSharing : public CColladaFactory {
        bool shareMeshBuffers(const CColladaDatabase&, TResRef<SMesh>) override { return false; }
    } notSharing;
    for (CColladaFactory* factory : {CColladaFactory::getDefault(), static_cast<CColladaFactory*>(&notSharing)}) {
        const bool shared = factory == CColladaFactory::getDefault();
        SCOPED_TRACE(shared ? "sharing" : "not sharing");
        const CColladaDatabase database = Open("mesh.bdae", tools::WriteMeshDatabase(MeshDatabase(false)), factory);
        const Ptr<CMesh> first = Mesh(database, "panel");
        const Ptr<CMesh> second = Mesh(database, "panel");
        for (uint32_t i = 0; i < 2; ++i) {
            EXPECT_EQ(first->getMeshBuffer(i) == second->getMeshBuffer(i), shared);
            // The GPU buffers of the data are made once either way.
            EXPECT_EQ(first->getMeshBuffer(i)->getPrimitiveStream().indexBuffer,
                      second->getMeshBuffer(i)->getPrimitiveStream().indexBuffer);
        }
        const Ptr<vantor::scene::IMesh> clone = first->clone();
        EXPECT_EQ(clone->getMeshBuffer(1), first->getMeshBuffer(1));
        cache->unloadByRoot(database.getRoot(), true);
    }
}

TEST_F(CColladaMeshTest, StreamedDataIsReadWhenAskedAndFreedWithTheLastMesh) {
    const CColladaDatabase database = Open("stream.bdae", tools::WriteMeshDatabase(MeshDatabase(true)));
    ASSERT_NE(database.getFile(), nullptr);
    const TResRef<SMeshStream> descriptor = database.findGeometry("panel").get(SGeometry::meshStream);
    EXPECT_EQ(database.getFile()->findLoadedStream(descriptor), nullptr);

    Ptr<CMesh> first = Mesh(database, "panel");
    Ptr<CMesh> second = Mesh(database, "panel");
    EXPECT_NE(database.getFile()->findLoadedStream(descriptor), nullptr);
    EXPECT_EQ(first->getMeshBuffer(0), second->getMeshBuffer(0));
    EXPECT_EQ(first->getMeshData(), second->getMeshData());

    // A mesh buffer kept past the last mesh keeps working on data of its own; each buffer still in use says so.
    const Ptr<vantor::scene::CMeshBuffer> kept = first->getMeshBuffer(1);
    first = nullptr;
    EXPECT_NE(database.getFile()->findLoadedStream(descriptor), nullptr);
    second = nullptr;
    EXPECT_EQ(database.getFile()->findLoadedStream(descriptor), nullptr);
    EXPECT_EQ(CountLogged("Dynamic Index Data is used somewhere else, clone the data"), 1);
    EXPECT_EQ(CountLogged("Dyanmic Source Data is used somewhere else, clone the data"), 1);
    const vantor::video::IBuffer& indices = *kept->getPrimitiveStream().indexBuffer;
    EXPECT_TRUE(indices.hasStateFlag(vantor::video::IBuffer::EBSF_OWNS_DATA));
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(indices.getClientData())[5], 3);

    // The next mesh reads the block again.
    const Ptr<CMesh> again = Mesh(database, "panel");
    ASSERT_NE(again->getMeshBuffer(1), nullptr);
    EXPECT_NE(again->getMeshBuffer(1), kept);
}

TEST_F(CColladaMeshTest, StreamBlockLayoutIsRelocationWordsThenSelfRelativePointers) {
    tools::SMeshSource triangle;
    triangle.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    triangle.buffers = {{0, 1, 2}};
    uint32_t count = 0;
    const std::string block = tools::BuildStreamedMeshBlock(triangle, count);
    // Four pointer fields: the mesh's streams (12), vertex data (20) and buffers (60), the buffer's index data
    // (88 + 16 + 44 = 148); each relocation word is the distance from itself to its field past the 16 bytes of
    // words. The streams follow the mesh record, so their field holds 88 - 12 = 76.
    ASSERT_EQ(count, 4u);
    const uint32_t expected[] = {28, 32, 68, 152};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(tools::ReadWord(block, 4 * i), expected[i]) << i;
    }
    EXPECT_EQ(tools::ReadWord(block, 16 + 12), 76u);
    EXPECT_EQ(tools::ReadWord(block, 16 + 60), 104u - 60u); // the buffer record after one 16-byte stream
}

TEST_F(CColladaMeshTest, DamagedMeshDataGivesNoBufferAndALogLine) {
    const struct {
        const char* what;
        bool streamed;
        uint32_t wordFromEnd; // of the whole file (streamed: of its last block, the index data)
        uint32_t value;
        const char* logged;
    } cases[] = {
        {"index past the vertices", false, 0, 0x00090009, "an index names a vertex past the vertex data"},
        {"relocation outside the block", true, 0, 0, "streamed geometry block"},
    };
    for (const auto& damage : cases) {
        SCOPED_TRACE(damage.what);
        log->messages.clear();
        tools::SMeshDatabaseSource source = MeshDatabase(damage.streamed);
        source.meshes.resize(1);
        source.nodes.resize(1);
        std::string bytes = tools::WriteMeshDatabase(source);
        if (damage.streamed) {
            // The block's first relocation word names a field far past the block.
            uint32_t count = 0;
            const std::string block = tools::BuildStreamedMeshBlock(source.meshes[0], count);
            tools::PatchWord(bytes, static_cast<uint32_t>(bytes.size() - block.size()), 0x00100000);
        } else {
            // The last index data chunk: the quad's indices, padded to a word; the first pair becomes 9, 9.
            tools::PatchWord(bytes, static_cast<uint32_t>(bytes.size() - 12), damage.value);
        }
        const CColladaDatabase database = Open(damage.streamed ? "bad-stream.bdae" : "bad.bdae", bytes);
        const Ptr<CMesh> mesh = Mesh(database, "panel");
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->getMeshBuffer(1), nullptr);
        EXPECT_EQ(CountLogged(damage.logged), 1);
    }
}

TEST_F(CColladaMeshTest, AStreamOfStrideZeroIsCheckedAndDrawnAsPackedElements) {
    // The panel's position stream {attribute 0, floats, 3 components, offset 0, stride 32} over 4 vertices of
    // 32 bytes. With stride 0, GL reads packed elements (12 bytes apart): at offset 0 that fits and the stream
    // gets stride 12; at offset 116 only one element fits, so the stream reaches past the data and is refused.
    const std::string record("\0\0\0\0\x06\0\0\0\x03\0\0\0\0\0\x20\0", 16);
    const struct {
        uint16_t offset;
        bool built;
    } cases[] = {{0, true}, {116, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        log->messages.clear();
        tools::SMeshDatabaseSource source = MeshDatabase(false);
        source.meshes.resize(1);
        source.nodes.resize(1);
        std::string bytes = tools::WriteMeshDatabase(source);
        const std::size_t at = bytes.find(record);
        ASSERT_NE(at, std::string::npos);
        bytes[at + 12] = static_cast<char>(c.offset & 0xFF);
        bytes[at + 13] = static_cast<char>(c.offset >> 8);
        bytes[at + 14] = 0;
        const CColladaDatabase database = Open(c.built ? "packed.bdae" : "packed-past.bdae", bytes);
        const Ptr<CMesh> mesh = Mesh(database, "panel");
        ASSERT_NE(mesh, nullptr);
        if (!c.built) {
            EXPECT_EQ(mesh->getMeshBuffer(0), nullptr);
            EXPECT_EQ(CountLogged("a vertex stream reaches past the vertex data"), 2);
            continue;
        }
        ASSERT_NE(mesh->getMeshBuffer(0), nullptr);
        const vantor::video::CVertexStreams& streams = *mesh->getMeshBuffer(0)->getVertexStreams();
        EXPECT_EQ(streams[0].stride, 12u);
        EXPECT_EQ(streams[1].stride, 32u);
    }
}

TEST_F(CColladaMeshTest, ReleasingChunkDataLeavesMeshesACopyOfWhatTheyBorrow) {
    // The panel's vertex and index data lie in geometry chunks and its buffers borrow them. Releasing the chunks
    // gives each buffer that has no device copy a copy of its own, with a warning each.
    tools::SMeshDatabaseSource source = MeshDatabase(false);
    source.meshes.resize(1);
    source.nodes.resize(1);
    const CColladaDatabase database = Open("chunks.bdae", tools::WriteMeshDatabase(source));
    const Ptr<CMesh> mesh = Mesh(database, "panel");
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->getMeshBuffer(1), nullptr);
    const vantor::video::IBuffer* vertices = (*mesh->getMeshBuffer(1)->getVertexStreams())[0].buffer.get();
    const vantor::video::IBuffer* indices = mesh->getMeshBuffer(1)->getPrimitiveStream().indexBuffer.get();
    ASSERT_NE(vertices, nullptr);
    ASSERT_NE(indices, nullptr);
    ASSERT_FALSE(vertices->hasStateFlag(vantor::video::IBuffer::EBSF_OWNS_DATA));
    const std::string vertexBytes(reinterpret_cast<const char*>(vertices->getClientData()), vertices->getSize());
    const std::string indexBytes(reinterpret_cast<const char*>(indices->getClientData()), indices->getSize());

    log->messages.clear();
    database.getFile()->releaseChunkData(kGeometryChunk);
    EXPECT_FALSE(database.getRoot().get(SResRoot::geometries)[0].get(SGeometry::mesh).get(SMesh::vertexData));
    for (const auto& [buffer, bytes] : {std::pair{vertices, vertexBytes}, std::pair{indices, indexBytes}}) {
        EXPECT_TRUE(buffer->hasStateFlag(vantor::video::IBuffer::EBSF_OWNS_DATA));
        ASSERT_NE(buffer->getClientData(), nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer->getClientData()), buffer->getSize()), bytes);
    }
    // One vertex buffer and the two index buffers of the mesh.
    EXPECT_EQ(CountLogged("Buffer released is not in VRAM"), 3);
}

// A driver whose buffers keep the flags of each bind and, bound, hold their data in device storage.
class StoringDriver : public CNullDriver {
public:
    class Buffer : public vantor::video::CNullBuffer {
    public:
        using CNullBuffer::CNullBuffer;
        void bindImpl(uint32_t flags, uint32_t /*timeoutMs*/) override {
            binds.push_back(flags);
            setStateFlags(EBSF_HAS_STORAGE);
            clearStateFlags(EBSF_UPLOAD | EBSF_RECREATE);
        }
        std::vector<uint32_t> binds;
    };
    StoringDriver() : CNullDriver(nullptr, {64, 64}) {}
    Ptr<vantor::video::IBuffer> createBuffer(vantor::video::E_BUFFER_TYPE type, vantor::video::E_BUFFER_USAGE usage,
                                             uint32_t size, void* data, bool ownsData) override {
        return Ptr<vantor::video::IBuffer>(new Buffer(type, usage, size, data, ownsData));
    }
};

TEST_F(CColladaMeshTest, SettingsThatApplyTheirValueBindTheBuffersAtOnce) {
    // Mesh settings with the apply flag hand their value to each new buffer as bind flags, so the buffers hold
    // their data on the device before the file's chunks go; without it they wait for their first draw. The bind
    // keeps the client copy (bit 0 of the value is not passed on): the release of the chunks lets it go.
    class Applying : public CColladaFactory {
        void getMeshVertexBufferSettings(SBufferSettings& out, const CColladaDatabase&, TResRef<SMesh>) override {
            out = {0, 1, 7};
        }
        void getMeshIndexBufferSettings(SBufferSettings& out, const CColladaDatabase&, TResRef<SMesh>) override {
            out = {0, 1, 5};
        }
    } applying;
    const struct {
        CColladaFactory* factory;
        std::vector<uint32_t> vertexBinds;
        std::vector<uint32_t> indexBinds;
        int warnings;
    } cases[] = {{&applying, {6}, {4}, 0}, {CColladaFactory::getDefault(), {}, {}, 3}};
    const Ptr<StoringDriver> storing(new StoringDriver);
    tools::SMeshDatabaseSource source = MeshDatabase(false);
    source.meshes.resize(1);
    source.nodes.resize(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warnings);
        const CColladaDatabase database = Open("applied.bdae", tools::WriteMeshDatabase(source), c.factory);
        const Ptr<CMesh> mesh(dynamic_cast<CMesh*>(database.constructGeometry(storing.get(), "panel").get()));
        ASSERT_NE(mesh, nullptr);
        std::vector<StoringDriver::Buffer*> buffers;
        for (uint32_t i = 0; i < 2; ++i) {
            ASSERT_NE(mesh->getMeshBuffer(i), nullptr);
            buffers.push_back(
                dynamic_cast<StoringDriver::Buffer*>((*mesh->getMeshBuffer(i)->getVertexStreams())[0].buffer.get()));
            buffers.push_back(
                dynamic_cast<StoringDriver::Buffer*>(mesh->getMeshBuffer(i)->getPrimitiveStream().indexBuffer.get()));
        }
        for (size_t i = 0; i < buffers.size(); ++i) {
            ASSERT_NE(buffers[i], nullptr);
            EXPECT_EQ(buffers[i]->binds, i % 2 == 0 ? c.vertexBinds : c.indexBinds) << i;
            EXPECT_NE(buffers[i]->getClientData(), nullptr) << i;
        }
        log->messages.clear();
        database.getFile()->releaseChunkData(kGeometryChunk);
        EXPECT_EQ(CountLogged("Buffer released is not in VRAM"), c.warnings);
        // Buffers on the device let go of the bytes; the others took a copy of them.
        for (const StoringDriver::Buffer* buffer : buffers) {
            EXPECT_EQ(buffer->getClientData() != nullptr, c.warnings != 0);
        }
        cache->unloadByRoot(database.getRoot(), true);
    }
}

TEST_F(CColladaMeshTest, SceneGetsMeshNodesWithTheirMaterialsAndLights) {
    ColorMaterialFactory factory;
    CColladaDatabase database = Open("scene.bdae", tools::WriteMeshDatabase(MeshDatabase(false)), &factory);
    const Ptr<CRootSceneNode> root = database.constructScene(driver.get());
    ASSERT_NE(root, nullptr);
    const vantor::scene::ISceneNode* front = root->getFirstChild();
    ASSERT_NE(front, nullptr);
    auto* node = dynamic_cast<CMeshSceneNode*>(front->getFirstChild());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getType(), ESNT_COLLADA_MESH);
    EXPECT_STREQ(node->getUID(), "front");
    EXPECT_EQ(node->clone(), nullptr);
    ASSERT_EQ(node->getMaterialCount(), 2u);
    float color[4] = {};
    node->getMaterial(1)->getParameterVector4(0, 0, color);
    EXPECT_EQ(color[2], 1.0f);
    EXPECT_EQ(root->getMaterialInstanceByName("blue", nullptr), node->getMaterial(1));
    EXPECT_EQ(factory.materialsMade, 2);

    // A mesh node without a record answers its mesh's id.
    const CMeshSceneNode bare(node->getColladaMesh(), TResRef<SNode>());
    EXPECT_STREQ(bare.getUID(), "panel");
    EXPECT_EQ(bare.getExtraData(), nullptr);

    ASSERT_EQ(root->getLights().size(), 1u);
    const vantor::video::CLight& light = *root->getLights()[0]->getLight();
    EXPECT_EQ(light.getAttenuation(), vantor::core::vector3df(1, 0.5f, 0.25f));
    EXPECT_FLOAT_EQ(light.getDiffuseColor().b, 0x20 / 255.0f);
}

TEST_F(CColladaMeshTest, LightKeepsTheRecordsFurtherValuesInOrder) {
    tools::CBdaeWriter writer;
    const auto lights = writer.addTable<SLight>(1);
    writer.set(lights[0], SLight::name, "lamp");
    writer.set(lights[0], SLight::value20, static_cast<uint16_t>(0xBEEF));
    writer.set(lights[0], SLight::byte22, static_cast<uint8_t>(7));
    writer.set(lights[0], SLight::byte23, static_cast<uint8_t>(9));
    writer.set(lights[0], SLight::word24, 24u);
    writer.set(lights[0], SLight::word28, 28u);
    writer.set(lights[0], SLight::word32, 32u);
    writer.set(lights[0], SLight::word36, 36u);
    writer.set(lights[0], SLight::word40, 40u);
    writer.set(writer.root(), SResRoot::lights, lights);
    const CColladaDatabase database = Open("light.bdae", writer.write());
    const Ptr<vantor::scene::CLightSceneNode> node = database.constructLight(database.findLight("lamp"), nullptr);
    ASSERT_NE(node, nullptr);
    const vantor::video::CLight::SRecordValues& values = node->getLight()->getRecordValues();
    EXPECT_EQ(values.value16, 0xBEEF);
    EXPECT_EQ(values.word0, 24u);
    EXPECT_EQ(values.byte0, 7);
    EXPECT_EQ(values.word1, 28u);
    EXPECT_EQ(values.word2, 32u);
    EXPECT_EQ(values.byte1, 9);
    EXPECT_EQ(values.word3, 36u);
    EXPECT_EQ(values.word4, 40u);
}

// The programmable profiles' attribute table of a material binding: pass 0 of "default" reads TexCoord1 from the
// TexCoord0 stream; the pass the table leaves out gets the plain map of the streams; a driver whose profiles have
// no table gets no map. The map is cached in the binding; a rebuild answers a new one and keeps the cache.
TEST_F(CColladaMeshTest, AttributeMapsFollowTheBindingsTableForTheDriversProfiles) {
    using namespace vantor::video;
    class TwoTechniqueFactory : public CColladaFactory {
    public:
        Ptr<CMaterial> createMaterial(const CColladaDatabase&, IVideoDriver*, const TResRef<SMaterial>& record,
                                      CRootSceneNode*) override {
            const CMaterialRenderer::SPassSource pass{{}, Ptr<IShader>(new CNullShader(nullptr))};
            const CMaterialRenderer::STechniqueSource techniques[] = {
                {vantor::core::SSharedString("default"), &pass, 1}, {vantor::core::SSharedString("other"), &pass, 1}};
            return CMaterial::allocate(
                CMaterialRenderer::allocate(nullptr, 1, "two", techniques, 2, nullptr, 0, nullptr),
                record.get(SMaterial::id));
        }
    } factory;
    class ProgrammableDriver : public CNullDriver {
    public:
        ProgrammableDriver() : CNullDriver(nullptr, {64, 64}) {}
        uint32_t getProfileMask() const override { return EDP_PROGRAMMABLE_FAMILY; }
    };
    const Ptr<ProgrammableDriver> programmable(new ProgrammableDriver);
    constexpr uint8_t kTexCoord1 = 2;
    tools::SMeshDatabaseSource source = MeshDatabase(false);
    source.nodes[0].programmableBindings = {{kTexCoord1, EVA_TEXCOORD0}};

    for (IVideoDriver* profiles :
         {static_cast<IVideoDriver*>(programmable.get()), static_cast<IVideoDriver*>(driver.get())}) {
        const bool withTable = profiles == programmable.get();
        SCOPED_TRACE(withTable ? "programmable" : "no profile group");
        CColladaDatabase database = Open("mesh.bdae", tools::WriteMeshDatabase(source), &factory);
        const Ptr<CRootSceneNode> root = database.constructScene(profiles);
        ASSERT_NE(root, nullptr);
        const auto* node = dynamic_cast<CMeshSceneNode*>(root->getSceneNodeFromUID("front")->getFirstChild());
        ASSERT_NE(node, nullptr);
        const Ptr<IMesh> mesh = node->getColladaMesh();
        const Ptr<CMaterialVertexAttributeMap> map = mesh->getMaterialVertexAttributeMap(0);
        if (!withTable) {
            EXPECT_EQ(map, nullptr);
            cache->unloadByRoot(database.getRoot(), true);
            continue;
        }
        ASSERT_NE(map, nullptr);
        // Streams: 0 Position, 1 TexCoord0, 2 Normal.
        const CVertexAttributeMap* bound = map->getAttributeMap(0, 0);
        const CVertexAttributeMap* plain = map->getAttributeMap(1, 0);
        ASSERT_NE(bound, nullptr);
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(bound->getStreamIndex(kTexCoord1), 1);
        EXPECT_EQ(bound->getStreamIndex(EVA_POSITION), 0);
        EXPECT_EQ(bound->getStreamIndex(EVA_NORMAL), 2);
        EXPECT_EQ(plain->getStreamIndex(kTexCoord1), CVertexAttributeMap::kNoStream);
        EXPECT_EQ(plain->getStreamIndex(EVA_TEXCOORD0), 1);

        const TResRef<SMaterialBinding> binding = database.findNode("front")
                                                      .get(SNode::instances)[0]
                                                      .get(SInstance::data)
                                                      .as<SGeometryInstance>()
                                                      .get(SGeometryInstance::materialBindings)[0];
        const Ptr<CMaterial> material = mesh->getMaterial(0);
        EXPECT_EQ(
            factory.getMaterialVertexAttributeMap(database, profiles, binding, mesh.get(), material.get(), 0, false),
            map);
        const Ptr<CMaterialVertexAttributeMap> rebuilt =
            factory.getMaterialVertexAttributeMap(database, profiles, binding, mesh.get(), material.get(), 0, true);
        EXPECT_NE(rebuilt, nullptr);
        EXPECT_NE(rebuilt, map);
        EXPECT_EQ(
            factory.getMaterialVertexAttributeMap(database, profiles, binding, mesh.get(), material.get(), 0, false),
            map);
        cache->unloadByRoot(database.getRoot(), true);
    }
}

// Buffer 1 of the shared geometry "panel" lies in a batch segment, buffer 0 in none. A visible node sets the
// segment up once with its own attribute mask and the buffer's material, until another node takes it over; each
// change of visibility reaches the batch. The render entries sort by the vertex count of their buffer.
TEST_F(CColladaMeshTest, VisibleNodesSetUpTheirBatchSegmentsAndSortByVertexCount) {
    class RecordingBatch : public vantor::scene::IMeshBufferBatch {
    public:
        void setUpSegment(void* segment, vantor::scene::CMeshBuffer&, uint32_t mask, uint32_t flag,
                          vantor::video::CMaterial* material, vantor::video::CVertexAttributeMap*,
                          const vantor::core::matrix4&) override {
            EXPECT_EQ(segment, &segmentData);
            EXPECT_EQ(flag, 1u);
            calls.push_back("set up " + std::to_string(mask) + (material != nullptr ? " with material" : ""));
        }
        void setSegmentVisible(void*, bool visible) override { calls.push_back(visible ? "shown" : "hidden"); }
        int segmentData = 0;
        std::vector<std::string> calls;
    };
    ColorMaterialFactory factory;
    tools::SMeshDatabaseSource source = MeshDatabase(false);
    source.nodes.push_back({"back", {0, 0, 9}, {0, 0, 0, 1}, 0, {1, 0}});
    CColladaDatabase database = Open("scene.bdae", tools::WriteMeshDatabase(source), &factory);
    const Ptr<CRootSceneNode> root = database.constructScene(driver.get());
    ASSERT_NE(root, nullptr);
    auto* front = dynamic_cast<CMeshSceneNode*>(root->getSceneNodeFromUID("front")->getFirstChild());
    auto* back = dynamic_cast<CMeshSceneNode*>(root->getSceneNodeFromUID("back")->getFirstChild());
    ASSERT_TRUE(front != nullptr && back != nullptr);
    ASSERT_EQ(front->getColladaMesh()->getMeshBuffer(1), back->getColladaMesh()->getMeshBuffer(1));
    const Ptr<RecordingBatch> batch(new RecordingBatch);
    front->getColladaMesh()->getMeshBuffer(1)->setBatchSegment(batch.get(), &batch->segmentData);

    back->setBatchAttributeMask(0x10001);
    front->onVisibilityChanged(true);
    front->onVisibilityChanged(true);
    back->onVisibilityChanged(true);
    back->onVisibilityChanged(false);
    front->onVisibilityChanged(false);
    EXPECT_EQ(batch->calls, (std::vector<std::string>{"set up 4294967295 with material", "shown", "shown",
                                                      "set up 65537 with material", "shown", "hidden", "hidden"}));
    front->getColladaMesh()->getMeshBuffer(1)->clearBatchSegment(batch.get());

    EXPECT_EQ(front->getRenderDataSortKey(reinterpret_cast<void*>(2)), 4);
    EXPECT_EQ(front->getRenderDataSortKey(reinterpret_cast<void*>(3)), 0);
    EXPECT_EQ(front->getRenderDataSortKey(nullptr), 0);
}

} // namespace
