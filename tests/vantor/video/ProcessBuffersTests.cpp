// Process buffers: the packed layout, attaching and detaching, and the driver bindings that keep one to three
// buffers across draws.
#include "vantor/video/processBuffers.h"

#include "vantor/video/CNullDriver.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"

#include <gtest/gtest.h>

namespace {

using namespace vantor::video;
using vantor::Ptr;

// Bit n of a process mask selects the attribute whose enum value is n. These two take 12 + 8 = 20
// bytes per vertex, the stride that the sizes below are built on.
constexpr uint32_t kPositionAndUv = (1u << EVA_POSITION) | (1u << EVA_TEXCOORD0);

// Position (float 3), TexCoord0 (float 2), Normal (byte 4), each in a buffer of its own.
class ProcessBuffersTest : public ::testing::Test {
protected:
    void SetUp() override {
        streams = CVertexStreams::allocate(kPositionAndUv | (1u << EVA_NORMAL));
        // All three entries point into the one source buffer, at byte offsets 0, 100 and 200. An
        // offset that still reads 100 or 200 after a call therefore shows a stream the call left
        // alone.
        const SVertexStreamData data[] = {
            {source, 0, EVAVT_FLOAT, 3, 12}, {source, 100, EVAVT_FLOAT, 2, 8}, {source, 200, EVAVT_BYTE, 4, 4}};
        streams->setStreams(data, streams->getAttributeMask(), false);
    }

    // The driver has to be declared before source, whose initializer calls it. Members are
    // destroyed in reverse order, so the streams and the buffer reference go before the driver
    // does.
    CNullDriver driver{nullptr, {16, 16}};
    Ptr<IBuffer> source = driver.createBuffer(EBT_VERTEX, EBU_STATIC, 400, nullptr, true);
    Ptr<CVertexStreams> streams;
};

TEST_F(ProcessBuffersTest, LayoutPacksTheSelectedStreamsInAttributeOrder) {
    EXPECT_EQ(computeProcessLayout(kPositionAndUv, *streams), 20u);
    EXPECT_EQ((*streams)[0].offset, 0u);
    EXPECT_EQ((*streams)[1].offset, 12u);
    EXPECT_EQ((*streams)[2].offset, 200u); // not selected
    // Normal adds its 4 bytes behind the 20 already packed. An empty mask packs nothing and gives
    // stride 0.
    EXPECT_EQ(computeProcessLayout(kPositionAndUv | (1u << EVA_NORMAL), *streams), 24u);
    EXPECT_EQ(computeProcessLayout(0, *streams), 0u);
}

TEST_F(ProcessBuffersTest, AttachAndDetachTouchOnlyTheSelectedStreams) {
    const Ptr<IBuffer> process = driver.createBuffer(EBT_VERTEX, EBU_STREAM, 0, nullptr, true);
    // The layout has to be computed first, because attaching adds its base offset to the packed
    // offsets already in the streams: 48 + 12 = 60 for TexCoord0.
    computeProcessLayout(kPositionAndUv | (1u << EVA_NORMAL), *streams);
    attachProcessBuffer(process, 24, 48, kPositionAndUv | (1u << EVA_NORMAL), *streams);
    EXPECT_EQ((*streams)[1].buffer, process);
    EXPECT_EQ((*streams)[1].offset, 60u);
    EXPECT_EQ((*streams)[2].stride, 24u);
    // Every stream uses one buffer now, yet the set is not marked single-buffer.
    EXPECT_FALSE(streams->isSingleBuffer());

    EXPECT_EQ(detachProcessBuffer(kPositionAndUv, *streams), process);
    EXPECT_EQ((*streams)[0].buffer, nullptr);
    EXPECT_EQ((*streams)[1].stride, 0u);
    // Normal is not in the detach mask, so it keeps the process buffer.
    EXPECT_EQ((*streams)[2].buffer, process);
}

TEST_F(ProcessBuffersTest, ReuseAllocatorRefusesAnEmptyDraw) {
    const detail::SReuseBufferAllocator allocator{driver.createBuffer(EBT_VERTEX, EBU_STREAM, 0, nullptr, true)};
    // 7 is a marker value: a refused call must leave the stride as it was, and the streams with
    // their source buffer and unpacked offsets.
    uint16_t stride = 7;
    EXPECT_EQ(allocateProcessBuffer(0, kPositionAndUv, *streams, allocator, stride), nullptr);
    EXPECT_EQ(allocateProcessBuffer(10, 0, *streams, allocator, stride), nullptr);
    EXPECT_EQ(stride, 7u);
    EXPECT_EQ((*streams)[1].buffer, source);
    EXPECT_EQ((*streams)[1].offset, 100u);
    EXPECT_EQ(allocateProcessBuffer(10, kPositionAndUv, *streams, allocator, stride), allocator.buffer);
    EXPECT_EQ(stride, 20u);
    EXPECT_EQ((*streams)[1].buffer, allocator.buffer);
}

TEST_F(ProcessBuffersTest, BindingIsSizedOnceThenRotatesItsBuffers) {
    CDriverBinding binding(&driver);
    EXPECT_EQ(reuseBinding(binding, 10, kPositionAndUv, *streams), kBindingEmpty);
    // ASSERT rather than EXPECT, since the lines below dereference the three buffers and must not
    // run if the update failed.
    ASSERT_EQ(updateBinding(binding, 10, kPositionAndUv, *streams, EBU_STREAM, 3, true), kBindingDone);
    EXPECT_EQ(binding.getBufferCount(), 3u);
    EXPECT_EQ(binding.getStride(), 20u);
    IBuffer* const a = binding.getBuffer(0).get();
    IBuffer* const b = binding.getBuffer(1).get();
    IBuffer* const c = binding.getBuffer(2).get();
    // One client block of 200 bytes, owned by slot 0 and shared by the others.
    EXPECT_EQ(a->getSize(), 200u);
    EXPECT_TRUE(a->hasStateFlag(IBuffer::EBSF_OWNS_DATA));
    EXPECT_EQ(b->getClientData(), a->getClientData());
    EXPECT_FALSE(c->hasStateFlag(IBuffer::EBSF_OWNS_DATA));
    EXPECT_EQ((*streams)[0].buffer.get(), a);

    // A larger draw or another mask does not fit and changes nothing.
    EXPECT_EQ(reuseBinding(binding, 11, kPositionAndUv, *streams), kBindingMismatch);
    // A single bit can't equal the two-bit mask the binding was built with, so this is refused
    // although 10 vertices would fit.
    EXPECT_EQ(reuseBinding(binding, 10, 1u, *streams), kBindingMismatch);
    EXPECT_EQ(binding.getBuffer(0).get(), a);

    // Reuse moves the front buffer to the back, a b c to b c a, and attaches the new front to the
    // streams. Drawing 8 vertices doesn't lower the capacity, so the next draw of 10 still fits
    // and brings c forward.
    ASSERT_EQ(reuseBinding(binding, 8, kPositionAndUv, *streams), kBindingDone);
    EXPECT_EQ(binding.getBuffer(0).get(), b);
    EXPECT_EQ(binding.getBuffer(2).get(), a);
    EXPECT_EQ((*streams)[1].buffer.get(), b);
    ASSERT_EQ(reuseBinding(binding, 10, kPositionAndUv, *streams), kBindingDone);
    EXPECT_EQ((*streams)[0].buffer.get(), c);

    clearBinding(binding);
    EXPECT_EQ(binding.getBuffer(0), nullptr);
    EXPECT_EQ(binding.getVertexCapacity(), 0u);
    // Once cleared, the binding reports empty rather than a mismatch, even for a single vertex.
    EXPECT_EQ(reuseBinding(binding, 1, kPositionAndUv, *streams), kBindingEmpty);
}

TEST_F(ProcessBuffersTest, ClientMemoryBindingHasOneBufferAndReleasesIt) {
    CDriverBinding binding(&driver);
    EXPECT_EQ(updateBinding(binding, 0, kPositionAndUv, *streams, EBU_CLIENT_MEMORY, 3, false), kBindingFailed);
    // Three buffers are requested, but client memory gets one, of 4 x 20 = 80 bytes.
    ASSERT_EQ(updateBinding(binding, 4, kPositionAndUv, *streams, EBU_CLIENT_MEMORY, 3, false), kBindingDone);
    EXPECT_EQ(binding.getBufferCount(), 1u);
    EXPECT_EQ(binding.getBuffer(1), nullptr);
    // This reference keeps the buffer object alive past the release, so its size can still be read
    // afterwards and shows that the storage is gone.
    const Ptr<IBuffer> process = binding.getBuffer(0);
    EXPECT_EQ(process->getSize(), 80u);

    releaseBinding(binding, streams.get(), kPositionAndUv);
    EXPECT_EQ(binding.getBufferCount(), 0u);
    EXPECT_EQ((*streams)[0].buffer, nullptr);
    EXPECT_EQ(process->getSize(), 0u);
}

TEST_F(ProcessBuffersTest, DeviceBindingGivesEachSlotStorageOfItsOwn) {
    CDriverBinding binding(&driver);
    ASSERT_EQ(updateBinding(binding, 5, kPositionAndUv, *streams, EBU_DYNAMIC, 2, false), kBindingDone);
    EXPECT_EQ(binding.getBufferCount(), 2u);
    for (uint32_t slot = 0; slot < 2; ++slot) {
        // Each slot has its full 5 x 20 = 100 bytes and no client pointer, unlike the stream
        // binding above, where the slots share one block.
        EXPECT_EQ(binding.getBuffer(slot)->getSize(), 100u);
        EXPECT_EQ(binding.getBuffer(slot)->getClientData(), nullptr);
        EXPECT_TRUE(binding.getBuffer(slot)->hasStateFlag(IBuffer::EBSF_RECREATE));
    }
}

} // namespace
