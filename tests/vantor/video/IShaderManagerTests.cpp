/*
 * Runs the shader registry and the shader tables on a null driver without a device. Shaders are
 * built by hand, added to the driver's manager and then looked up by id or name, while their
 * attribute and parameter tables are filled directly, searched, and written to and read from an
 * attribute dump. The engine has to be started before the first shader is built, and the driver
 * has to be gone before the engine shuts down.
 */
#include "vantor/video/IShaderManager.h"

#include "vantor/core/startup.h"
#include "vantor/io/CAttributes.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/CNullShaderManager.h"

#include <gtest/gtest.h>

namespace {

using namespace vantor;
using namespace vantor::video;

// A shader with tables of a chosen shape, as the GLSL and fixed-function kinds build them.
class TestShader : public IShader {
public:
    TestShader(IVideoDriver* driver, const char* name, uint8_t attributes, uint16_t stage0, uint16_t stage1)
        : IShader(driver, name, 0) {
        // The counts fix the table sizes: one for vertex attributes and one for the parameters of
        // each of the two stages. Tests must index below them when they fill the tables.
        allocateTables(attributes, stage0, stage1);
    }
    // Counts its calls so that a test can see invalidateShaders reach a registered shader.
    void invalidate() override { ++invalidations; }
    int invalidations = 0;
};

// Names live in the engine's shared-string pool, which exists while the engine runs.
class ShaderRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(core::startup());
        driver = new CNullDriver(nullptr, {4, 4});
        manager = driver->getShaderManager();
    }
    void TearDown() override {
        // Releasing the driver before the shutdown keeps its shaders' shared names from outliving
        // the pool. The manager pointer must not be used after this.
        driver = nullptr;
        EXPECT_TRUE(core::shutdown());
    }

    Ptr<CNullDriver> driver;
    // Not an owning reference: it comes from the driver and is good for as long as the driver
    // lives.
    IShaderManager* manager = nullptr;
};

TEST_F(ShaderRegistryTest, IdsAreHandedOutLowestFreeFirst) {
    const Ptr<IShader> a(new TestShader(driver.get(), "a", 0, 0, 0));
    const Ptr<IShader> b(new TestShader(driver.get(), "b", 0, 0, 0));
    const Ptr<IShader> c(new TestShader(driver.get(), "c", 0, 0, 0));
    // Added in this order, the shaders get the ids 0, 1 and 2.
    for (const Ptr<IShader>& shader : {a, b, c}) {
        EXPECT_TRUE(manager->addShader(shader));
    }
    EXPECT_EQ(b->getId(), 1);
    EXPECT_EQ(manager->getShaderID("c"), 2);
    EXPECT_FALSE(manager->removeShader(1, false)) << "still held here";
    EXPECT_TRUE(manager->removeShader(1, true));
    const Ptr<IShader> d(new TestShader(driver.get(), "d", 0, 0, 0));
    manager->addShader(d);
    EXPECT_EQ(d->getId(), 1) << "the second's id";
    EXPECT_EQ(manager->getShader(1), d);
    // 0xFFFF means not found. The shader b still exists through the local reference, but its name
    // is no longer registered.
    EXPECT_EQ(manager->getShaderID("b"), 0xFFFF);

    // Nothing is removed, since a, c and d are still held by this test.
    EXPECT_EQ(manager->removeUnusedShaders(), 0u);
    // Ids 0 to 2 are taken by a, d and c, so the shader created for this name gets 3.
    const Ptr<IShader> unused = manager->getOrCreateShader("NULL");
    EXPECT_EQ(unused->getId(), 3);
    EXPECT_EQ(manager->getOrCreateShader("NULL"), unused) << "registered under its name";
    manager->invalidateShaders();
    EXPECT_EQ(static_cast<TestShader&>(*a).invalidations, 1);
}

TEST_F(ShaderRegistryTest, SearchPathsAreKeptOnce) {
    manager->addSearchPath("shaders", false);
    manager->addSearchPath("shaders", false);
    manager->addSearchPath("first", true);
    // The repeated path is dropped, and true puts a path at the front, which leaves "first" ahead
    // of "shaders".
    ASSERT_EQ(manager->getSearchPaths().size(), 2u);
    EXPECT_EQ(manager->getSearchPaths()[0], "first");
}

TEST_F(ShaderRegistryTest, ParametersAreFoundBySemanticAndInternedName) {
    const Ptr<TestShader> shader(new TestShader(driver.get(), "lit", 1, 3, 1));
    shader->getParameters(0)[0] =
        SShaderParameterDef("WorldViewProj", ESPS_MODEL_VIEW_PROJECTION_MATRIX, ESPVT_FLOAT4X4, 1, 0);
    shader->getParameters(0)[1] = SShaderParameterDef("diffuse", ESPS_DIFFUSE_COLOR, ESPVT_COLOR, 1, 64);
    shader->getParameters(0)[2] = SShaderParameterDef("second", ESPS_DIFFUSE_COLOR, ESPVT_COLOR, 1, 68);
    shader->getParameters(1)[0] = SShaderParameterDef("texture0", ESPS_TEXTURE, ESPVT_SAMPLER2D, 1, 0, 0);
    EXPECT_EQ(shader->getParameterIndexBySemantic(ESPS_DIFFUSE_COLOR, 0), 1);
    // The last argument is the index where the search starts. Two entries share this semantic, so
    // a search from 2 skips index 1 and finds "second".
    EXPECT_EQ(shader->getParameterIndexBySemantic(ESPS_DIFFUSE_COLOR, 0, 2), 2);
    // The texture sits in the table of stage 1, and a search looks at the given stage alone.
    EXPECT_EQ(shader->getParameterIndexBySemantic(ESPS_TEXTURE, 0), 0xFFFF);
    EXPECT_EQ(shader->getParameterIndex("texture0", 1), 0);
    EXPECT_EQ(shader->getParameterIndex("no such name anywhere", 0), 0xFFFF);
}

// A dump read back into a shader of the same shape restores names, semantics, sub ids and extras.
TEST_F(ShaderRegistryTest, ADumpReadBackRestoresTheTables) {
    const Ptr<TestShader> shader(new TestShader(driver.get(), "dumped", 1, 1, 1));
    shader->getAttributes()[0] = SShaderVertexAttributeDef("position", EVA_POSITION, EVAVT_FLOAT, 3, 0);
    shader->getParameters(0)[0] = SShaderParameterDef("light", ESPS_LIGHT_POSITION, ESPVT_FLOAT4, 1, 0, 2);
    // After the count come the offset, the sub id and the extra value: 3, 0 and 1 here, and offset
    // 0 with sub id 2 for the light above.
    shader->getParameters(1)[0] = SShaderParameterDef("image", ESPS_TEXTURE, ESPVT_SAMPLER2D, 1, 3, 0, 1);
    shader->setVertexAttributeMask(1);
    shader->setHasDiscard(true);
    Ptr<io::CAttributes> dump(new io::CAttributes);
    shader->serializeAttributes(dump.get());
    EXPECT_EQ(dump->getString("Name"), "dumped");

    // The tables must already have the dump's shape when it is read. The entries are given nothing
    // but names by hand, so the values checked below come from the dump.
    const Ptr<TestShader> read(new TestShader(driver.get(), "", 1, 1, 1));
    read->getAttributes()[0].name = core::SSharedString("position");
    read->getParameters(0)[0].name = core::SSharedString("light");
    read->getParameters(1)[0].name = core::SSharedString("image");
    read->deserializeAttributes(dump.get());
    EXPECT_EQ(read->getName(), "dumped");
    EXPECT_EQ(read->getAttributes()[0].componentCount, 3);
    EXPECT_EQ(read->getParameters(0)[0].semantic, ESPS_LIGHT_POSITION);
    EXPECT_EQ(read->getParameters(0)[0].subId, 2);
    EXPECT_EQ(read->getParameters(1)[0].valueType, ESPVT_SAMPLER2D);
    EXPECT_EQ(read->getParameters(1)[0].extra, 1);
    EXPECT_EQ(read->getParameters(1)[0].offset, 3u);
    EXPECT_EQ(read->getVertexAttributeMask(), 1u);
    EXPECT_TRUE(read->hasDiscard());
}

// A shader that goes tells its driver, which then has no current shader left pointing at it.
TEST_F(ShaderRegistryTest, TheNullDriversShadersArePlaceholders) {
    // The requested name is not used: the result has id 0 and an empty name.
    const Ptr<IShader> created = manager->createShader("anything");
    EXPECT_EQ(created->getId(), 0);
    EXPECT_TRUE(created->getName().empty());
    // The returned pointer is a temporary; the reference stays valid because the manager registers
    // the shader and keeps it.
    auto& placeholder = static_cast<CNullShader&>(*manager->getOrCreateShader("Pink Bad Shader"));
    EXPECT_EQ(placeholder.getCurrentID(), placeholder.getId());
    EXPECT_EQ(placeholder.getStateWord(), 1u);
}

} // namespace
