/*
 * Checks the null driver's client-memory buffers and log lines, and how a batch driver built on a
 * parent shares some of the parent's resources while making others itself. Buffer tests follow one
 * block of bytes through mapping, partial updates and cloning, where an ownership flag decides
 * whether a clone copies or borrows. Sharing tests compare object identity and reference counts
 * before, during and after the dependent driver's life. Parents are created first and released
 * last, so what they share can be checked once the dependent driver is gone.
 */
#include "vantor/video/CNullDriver.h"

#include "tests/support/QuietDevice.h"
#include "tests/vantor/CapturingLogSink.h"
#include "vantor/scene/CAppendMeshBuffer.h"
#include "vantor/video/CGlobalMaterialParameterManager.h"
#include "vantor/video/CNullBuffer.h"
#include "vantor/video/IBatchDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using namespace vantor;
using namespace vantor::video;

TEST(CNullDriver, BuffersKeepTheirClientDataAndIgnoreTheDevice) {
    Ptr<CNullDriver> driver(new CNullDriver(nullptr, {960, 640}));
    // Allocated with new[] and handed over by the final true below, so the buffer owns the block
    // and the test must not delete it.
    auto* bytes = new uint8_t[4]{1, 2, 3, 4};
    Ptr<IBuffer> buffer = driver->createBuffer(EBT_VERTEX, EBU_STATIC, 4, bytes, true);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->getType(), EBT_VERTEX);
    EXPECT_EQ(buffer->getUsage(), EBU_STATIC);
    EXPECT_EQ(buffer->getClientData(), bytes);

    // Binding creates no device storage: the storage flag stays clear even afterwards.
    buffer->bindImpl(7, 0);
    EXPECT_FALSE(buffer->hasStateFlag(IBuffer::EBSF_HAS_STORAGE));
    // Mapping hands back the client block itself, not a staging copy, so the write to byte 0 is in
    // place at once.
    auto* written = static_cast<uint8_t*>(buffer->map(IBuffer::kAccessWrite));
    ASSERT_EQ(written, bytes);
    written[0] = 9;
    buffer->unmap();
    EXPECT_EQ(buffer->getDeviceMapping(), nullptr);
    const uint8_t update[2] = {7, 8};
    // Naming the device as a target as well does not stop the client copy from being updated. The
    // last two bytes become 7 and 8, and with the 9 written through the mapping the block reads 9,
    // 2, 7, 8.
    buffer->subData(2, 2, update, IBuffer::kTargetClient | IBuffer::kTargetDevice, 0, 0);
    EXPECT_EQ(std::memcmp(buffer->getClientData(), "\x09\x02\x07\x08", 4), 0);
}

TEST(CNullDriver, ACloneOwnsACopyOfOwnedDataAndBorrowsBorrowedData) {
    Ptr<CNullDriver> driver(new CNullDriver(nullptr, {960, 640}));
    Ptr<IBuffer> owner = driver->createBuffer(EBT_INDEX, EBU_DYNAMIC, 3, new uint8_t[3]{5, 6, 7}, true);
    Ptr<IBuffer> copy = owner->cloneImpl();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getType(), EBT_INDEX);
    EXPECT_EQ(copy->getUsage(), EBU_DYNAMIC);
    EXPECT_EQ(copy->getSize(), 3u);
    // A different address with equal bytes proves a real copy. Two owners of one block would free
    // it twice.
    EXPECT_NE(copy->getClientData(), owner->getClientData());
    EXPECT_EQ(std::memcmp(copy->getClientData(), owner->getClientData(), 3), 0);
    EXPECT_TRUE(copy->hasStateFlag(IBuffer::EBSF_OWNS_DATA));
    owner = nullptr; // the copy's block outlives its source
    EXPECT_EQ(copy->getClientData()[2], 7);

    // Declared before both buffers that borrow it, so it is destroyed after them and their
    // pointers stay valid throughout.
    uint8_t shared[2] = {1, 2};
    Ptr<IBuffer> borrower = driver->createBuffer(EBT_VERTEX, EBU_CLIENT_MEMORY, 2, shared, false);
    // Cloning a borrower copies only the pointer, and the ownership flag stays clear so that
    // neither buffer frees the stack array.
    Ptr<IBuffer> second = borrower->cloneImpl();
    EXPECT_EQ(second->getClientData(), shared);
    EXPECT_FALSE(second->hasStateFlag(IBuffer::EBSF_OWNS_DATA));
}

TEST(CNullDriver, ItNamesItselfInTheLog) {
    // The sink has to be in place before the driver is constructed, because the lines looked for
    // are logged during construction.
    vantor::testing::ScopedCapturingLogSink sink;
    Ptr<CNullDriver> driver(new CNullDriver(nullptr, {960, 640}));
    const auto logged = [&](const std::string& text) {
        // Text and level must both match within one message; other messages in the log do not
        // matter.
        return std::any_of(sink->messages.begin(), sink->messages.end(), [&](const auto& message) {
            return message.text == text && message.level == ELL_INFORMATION;
        });
    };
    EXPECT_TRUE(logged("    Driver : Null"));
    EXPECT_TRUE(logged("    Renderer : NullDriver"));
}

// The least batch driver: the batch operations do nothing.
class CTestBatchDriver final : public IBatchDriver {
public:
    explicit CTestBatchDriver(IVideoDriver& parent) : IBatchDriver(parent) {}
    void setStartOfBatchCallback(scene::IStartOfBatchCallback* /*callback*/) override {}
    void setEndOfBatchCallback(scene::IEndOfBatchCallback* /*callback*/) override {}
    void setSegmentCompileCallback(scene::ISegmentCompileCallback* /*callback*/) override {}
    void setSegmentFilter(scene::ISegmentFilter* /*filter*/) override {}
    void compileSegment(const scene::SCompileInfo& /*record*/) override {}
};

TEST(CNullDriver, ABatchDriverSharesItsParentsParametersAndHasItsOwnShaders) {
    Ptr<CNullDriver> parent(new CNullDriver(nullptr, {960, 640}));
    {
        Ptr<CTestBatchDriver> batch(new CTestBatchDriver(*parent));
        EXPECT_EQ(&batch->getParent(), parent.get());
        EXPECT_EQ(batch->getGlobalMaterialParameterManager(), parent->getGlobalMaterialParameterManager());
        EXPECT_EQ(batch->getDefaultLight(), parent->getDefaultLight());
        // Shaders are the exception to the sharing: the batch driver has a shader manager of its
        // own, while the parameter manager and default light are the parent's objects.
        EXPECT_NE(batch->getShaderManager(), parent->getShaderManager());
        EXPECT_EQ(batch->getDynamicLightSlotCount(), parent->getDynamicLightSlotCount());
        ASSERT_NE(batch->getScreenFramebuffer(0), nullptr);
        // The batch driver was given no size, so 960 by 640 can only have come from the parent.
        EXPECT_EQ(batch->getScreenFramebuffer(0)->getSize(), (core::dimension2d<int>(960, 640)));
        EXPECT_TRUE(batch->swapBuffers(0));
    }
    // The parent's shared objects outlive the batch driver.
    ASSERT_NE(parent->getGlobalMaterialParameterManager(), nullptr);
    // The shared manager must still name the parent as its driver; a batch driver that had put
    // itself there would leave a dangling pointer behind.
    EXPECT_EQ(parent->getGlobalMaterialParameterManager()->getDriver(), parent.get());
}

// A null driver that keeps the default light it made before it takes its parent's resources.
class CSharingDriver final : public CNullDriver {
public:
    // The base constructor has already made a default light when ownLight is initialised, so
    // ownLight captures that one. Only then does the body switch to the parent's resources; the
    // other order would capture the parent's light.
    explicit CSharingDriver(IVideoDriver& parent) : CNullDriver(nullptr, {64, 64}), ownLight(getDefaultLight()) {
        shareParentResources(parent);
    }
    // Keeps the replaced light alive so that its remaining references can be counted.
    Ptr<CLight> ownLight;
};

TEST(CNullDriver, TakingTheParentsResourcesReleasesTheOwnDefaultLight) {
    Ptr<CNullDriver> parent(new CNullDriver(nullptr, {64, 64}));
    // Taken before the sharing driver exists, so that the final check can show its references were
    // all returned.
    const int32_t parentLightReferences = parent->getDefaultLight()->getReferenceCount();
    Ptr<CSharingDriver> sharing(new CSharingDriver(*parent));
    EXPECT_EQ(sharing->getDefaultLight(), parent->getDefaultLight());
    // Neither the driver nor the parameter manager it had keeps its own light.
    EXPECT_EQ(sharing->ownLight->getReferenceCount(), 1);
    sharing = nullptr;
    EXPECT_EQ(parent->getDefaultLight()->getReferenceCount(), parentLightReferences);
}

// The batch driver gathers geometry of its own: it has the immediate draws' scratch set and two batch buffers
// of the device's sizes, the first current. The null driver has neither.
TEST(CNullDriver, ABatchDriverHasScratchBuffersAndTwoBatchBuffersOfTheDevicesSizes) {
    Ptr<tests::QuietDevice> device(new tests::QuietDevice);
    // Set before any driver is built, so that the batch driver finds 4096 vertices and 1536
    // indices when it sizes its buffers.
    device->setBatchBufferSizes(4096, 1536);
    Ptr<CNullDriver> parent(new CNullDriver(device.get(), {64, 64}));
    EXPECT_EQ(parent->getScratchBuffer(0), nullptr);
    EXPECT_EQ(parent->getCurrentBatchBuffer(), nullptr);
    Ptr<CTestBatchDriver> batch(new CTestBatchDriver(*parent));
    EXPECT_NE(batch->getScratchBuffer(0), nullptr);
    ASSERT_NE(batch->getBatchBuffer(0), nullptr);
    ASSERT_NE(batch->getBatchBuffer(1), nullptr);
    EXPECT_NE(batch->getBatchBuffer(0), batch->getBatchBuffer(1));
    EXPECT_EQ(batch->getCurrentBatchBuffer(), batch->getBatchBuffer(0));
    for (uint32_t index = 0; index < IVideoDriver::kBatchBufferCount; ++index) {
        const scene::CAppendMeshBuffer& buffer = *batch->getBatchBuffer(index);
        EXPECT_EQ(buffer.getVertexCapacity(), 4096u);
        EXPECT_EQ(buffer.getIndexCapacity(), 1536u);
        EXPECT_EQ(buffer.getIndexSize(), 2u);
        EXPECT_EQ(buffer.getVertexBuffer()->getUsage(), EBU_CLIENT_MEMORY);
        // Shifting 1 by EVA_COUNT and subtracting 1 sets every bit below EVA_COUNT, so the buffer
        // must carry all vertex attributes. A count of 3, for instance, would give binary 111.
        EXPECT_EQ(buffer.getVertexStreams()->getAttributeMask(), (1u << EVA_COUNT) - 1);
    }
    // The batch driver goes before its parent, and both go while the test still holds the device
    // they were built on.
    batch = nullptr;
    parent = nullptr;
}

} // namespace
