/*
 * Checks how shader parameter and vertex attribute definitions are stored in an attribute
 * container and read back. Each named definition writes a group called after itself; a second
 * definition of the same name, built with other values, then reads that group, and the fields that
 * changed show what reading restores. A parameter restores just part of what it wrote, while a
 * vertex attribute restores all its values. The fixture brackets each test with engine startup and
 * shutdown.
 */
#include "vantor/core/startup.h"
#include "vantor/io/CAttributes.h"
#include "vantor/video/SShaderParameterDef.h"
#include "vantor/video/SShaderVertexAttributeDef.h"

#include <gtest/gtest.h>

using vantor::Ptr;
using vantor::io::CAttributes;
using namespace vantor::video;

namespace {

// Definition names live in the engine's shared-string pool, which exists while the engine runs.
class ShaderDefinitionAttributes : public ::testing::Test {
protected:
    // When this assertion fails, googletest skips the test body but still calls TearDown. On the
    // normal path the definitions are locals of the body, so they are destroyed before shutdown
    // runs.
    void SetUp() override { ASSERT_TRUE(vantor::core::startup()); }
    void TearDown() override { EXPECT_TRUE(vantor::core::shutdown()); }
};

TEST_F(ShaderDefinitionAttributes, DefinitionWithoutNameWritesNothing) {
    const Ptr<CAttributes> attributes(new CAttributes);
    // The name would be the group's title, so a definition without one adds neither a value nor a
    // group.
    SShaderParameterDef().serializeAttributes(attributes.get());
    SShaderVertexAttributeDef().serializeAttributes(attributes.get());
    EXPECT_EQ(attributes->getCount(), 0);
    EXPECT_EQ(attributes->getGroupCount(), 0);
}

TEST_F(ShaderDefinitionAttributes, ParameterReadsBackOnlySemanticSubIdAndExtra) {
    const SShaderParameterDef written("materialColour", ESPS_DIFFUSE_COLOR, ESPVT_FLOAT4, 3, 16, 2, 5);
    const Ptr<CAttributes> attributes(new CAttributes);
    written.serializeAttributes(attributes.get());

    // The values lie inside the group, so it has to be open for these lookups, and it is closed
    // again before the container is handed to deserializeAttributes.
    attributes->openGroup("materialColour");
    EXPECT_STREQ(attributes->getEnum("Type"), getShaderParameterSemanticNames()[ESPS_DIFFUSE_COLOR]);
    EXPECT_STREQ(attributes->getEnum("ValueType"), getShaderParameterValueTypeNames()[ESPVT_FLOAT4]);
    EXPECT_EQ(attributes->getInt("SubID"), 2);
    EXPECT_EQ(attributes->getInt("Extra"), 5);
    EXPECT_EQ(attributes->getInt("ArraySize"), 3);
    EXPECT_EQ(attributes->getInt("Index"), 16);
    attributes->closeGroup();

    // Every value given here differs from the written one. Value type FLOAT, array size 1 and
    // offset 40 must survive the read, although the group holds FLOAT4, 3 and 16 for them.
    SShaderParameterDef read("materialColour", ESPS_NONE, ESPVT_FLOAT, 1, 40);
    read.deserializeAttributes(attributes.get());
    EXPECT_EQ(read.semantic, ESPS_DIFFUSE_COLOR);
    EXPECT_EQ(read.subId, 2);
    EXPECT_EQ(read.extra, 5);
    EXPECT_EQ(read.valueType, ESPVT_FLOAT);
    EXPECT_EQ(read.arraySize, 1);
    EXPECT_EQ(read.offset, 40u);

    // A definition under an interned name copies the name's entry.
    const SShaderParameterDef shared(written.name, ESPS_NONE, ESPVT_FLOAT, 1, 0, 255, 0xFFFF);
    EXPECT_EQ(shared.name, written.name);
    EXPECT_TRUE(SShaderParameterDef::getDefault().name.isNull());
    EXPECT_EQ(SShaderParameterDef::getDefault().offset, 0xFFFFFFFFu);
}

TEST_F(ShaderDefinitionAttributes, VertexAttributeRoundTrips) {
    const SShaderVertexAttributeDef written("inNormal", EVA_NORMAL, EVAVT_SHORT, 3, 2, 7);
    const Ptr<CAttributes> attributes(new CAttributes);
    written.serializeAttributes(attributes.get());
    attributes->openGroup("inNormal");
    EXPECT_STREQ(attributes->getEnum("Type"), "Normal");
    EXPECT_STREQ(attributes->getEnum("ValueType"), "Short");
    attributes->closeGroup();

    // Starts from other values, so the five checks below can pass only if attribute, component
    // type, component count, index and parameter link were all taken from the group.
    SShaderVertexAttributeDef read("inNormal", EVA_NONE, 0, 0);
    read.deserializeAttributes(attributes.get());
    EXPECT_EQ(read.attribute, EVA_NORMAL);
    EXPECT_EQ(read.componentType, EVAVT_SHORT);
    EXPECT_EQ(read.componentCount, 3);
    EXPECT_EQ(read.index, 2);
    EXPECT_EQ(read.parameterLink, 7);
}

} // namespace
