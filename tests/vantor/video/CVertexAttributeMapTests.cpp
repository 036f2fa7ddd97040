/*
 * Checks how vertex attributes are resolved to the indices of the streams that feed them, first in
 * a single map and then in a set with one map per render pass. The single-map tests build streams,
 * relabel one of them to create duplicates, and read the indices back. The last test needs the
 * engine started: it builds a renderer with two techniques through the null driver's manager, then
 * fills one map set by hand and another directly from streams.
 */
#include "vantor/video/CMaterialVertexAttributeMap.h"

#include "tests/vantor/video/MaterialTestShader.h"
#include "vantor/core/startup.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/CVertexStreams.h"

#include <gtest/gtest.h>

namespace {

using namespace vantor;
using namespace vantor::video;

constexpr uint8_t kTexCoord1 = EVA_TEXCOORD0 + 1;
constexpr uint8_t kTexCoord2 = EVA_TEXCOORD0 + 2;
constexpr uint8_t kTexCoord3 = EVA_TEXCOORD0 + 3;

// Streams of position (0), texture coordinates 0 (1) and normals (2).
Ptr<CVertexStreams> threeStreams() {
    return CVertexStreams::allocate(1u << EVA_POSITION | 1u << EVA_TEXCOORD0 | 1u << EVA_NORMAL);
}

TEST(VertexAttributeMap, EachStreamFeedsItsOwnKind) {
    const Ptr<CVertexStreams> streams = threeStreams();
    const CVertexAttributeMap map(streams.get());
    int mapped = 0;
    for (uint32_t attribute = 0; attribute < CVertexAttributeMap::kAttributeCount; ++attribute) {
        // Counting over the whole range also catches an attribute that is mapped although no
        // stream carries it, which the three lookups below would miss.
        mapped += map.getStreamIndex(attribute) != CVertexAttributeMap::kNoStream ? 1 : 0;
    }
    EXPECT_EQ(mapped, 3);
    EXPECT_EQ(map.getStreamIndex(EVA_POSITION), 0);
    EXPECT_EQ(map.getStreamIndex(EVA_TEXCOORD0), 1);
    EXPECT_EQ(map.getStreamIndex(EVA_NORMAL), 2);

    // A later stream of the same kind wins.
    (*streams)[2].attribute = EVA_TEXCOORD0;
    EXPECT_EQ(CVertexAttributeMap(streams.get()).getStreamIndex(EVA_TEXCOORD0), 2);
    EXPECT_EQ(CVertexAttributeMap(nullptr).getStreamIndex(EVA_POSITION), CVertexAttributeMap::kNoStream);
}

TEST(VertexAttributeMap, PairsMapTargetsToTheStreamsOfTheirSources) {
    const Ptr<CVertexStreams> streams = threeStreams();
    (*streams)[2].attribute = EVA_TEXCOORD0; // two texture-coordinate streams: 1 and 2
    // In each pair the target comes first and the source second: the target gets the index of a
    // stream that carries the source attribute.
    const uint8_t pairs[4][2] = {
        {kTexCoord3, EVA_NORMAL}, {kTexCoord1, EVA_TEXCOORD0}, {kTexCoord2, EVA_TEXCOORD0}, {31, EVA_POSITION}};
    const CVertexAttributeMap fromStart(streams.get(), 4, pairs, false);
    EXPECT_EQ(fromStart.getStreamIndex(kTexCoord3), CVertexAttributeMap::kNoStream); // no normals
    EXPECT_EQ(fromStart.getStreamIndex(kTexCoord1), 1);
    // Both targets name the same source, and each search ends at the first match, stream 1.
    // Without pairs the later stream wins instead.
    EXPECT_EQ(fromStart.getStreamIndex(kTexCoord2), 1);
    // Continuing, the search starts at the stream found last (inclusive).
    const CVertexAttributeMap continued(streams.get(), 4, pairs, true);
    EXPECT_EQ(continued.getStreamIndex(kTexCoord1), 1);
    // This search starts at stream 1, which matches again, so stream 2 is not reached.
    EXPECT_EQ(continued.getStreamIndex(kTexCoord2), 1);
}

TEST(MaterialVertexAttributeMap, HoldsOneMapPerPassOfEveryTechnique) {
    ASSERT_TRUE(core::startup());
    {
        // The inner scope releases the driver, renderer and maps before shutdown is called.
        const Ptr<CNullDriver> driver(new CNullDriver(nullptr, {64, 64}));
        CMaterialRendererManager& manager = *driver->getMaterialRendererManager();
        const Ptr<IShader> shader(new vantor::testing::MaterialTestShader(driver.get(), "s", {}));
        ASSERT_TRUE(manager.beginMaterialRenderer("passes", true));
        // Technique 0 gets two passes and technique 1 three, so their flat pass indices are 0 to 1
        // and 2 to 4.
        for (int passes : {2, 3}) {
            manager.beginTechnique("t", false);
            for (int p = 0; p < passes; ++p) {
                manager.addRenderPass(shader.get(), {});
            }
            manager.endTechnique(true, 0);
        }
        const Ptr<CMaterialRenderer> renderer = manager.getMaterialRenderer(manager.endMaterialRenderer());

        const Ptr<CMaterialVertexAttributeMap> empty = CMaterialVertexAttributeMap::allocateEmpty(renderer);
        ASSERT_EQ(empty->getPassCount(), 5u);
        const Ptr<CVertexStreams> streams = threeStreams();
        const Ptr<CVertexAttributeMap> map(new CVertexAttributeMap(streams.get()));
        // Pass 2 of technique 1 follows the two passes of technique 0, so its flat index is 2 + 2
        // = 4.
        empty->setAttributeMap(1, 2, map);
        EXPECT_EQ(empty->getAttributeMapByPassIndex(4), map.get());
        EXPECT_EQ(empty->getAttributeMap(0, 0), nullptr);
        // One reference is the local pointer's, the other the slot's.
        EXPECT_EQ(map->getReferenceCount(), 2);
        empty->setAttributeMap(1, 3, map); // no such pass
        EXPECT_EQ(map->getReferenceCount(), 2);

        const Ptr<CMaterialVertexAttributeMap> full = CMaterialVertexAttributeMap::allocate(renderer, streams.get());
        ASSERT_NE(full->getAttributeMap(0, 1), nullptr);
        // Flat indices 1 and 2 share a shader and streams, yet each pass has a map object of its
        // own.
        EXPECT_NE(full->getAttributeMap(0, 1), full->getAttributeMap(1, 0));
        EXPECT_EQ(full->getAttributeMap(1, 2)->getStreamIndex(EVA_NORMAL), 2);
    }
    EXPECT_TRUE(core::shutdown());
}

} // namespace
