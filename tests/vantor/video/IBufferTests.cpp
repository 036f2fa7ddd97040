/*
 * Tests the bookkeeping of a buffer apart from any graphics API: state flags, dirty range, nested
 * maps and who owns the client data. CMemoryBuffer supplies the device side as a byte vector, and
 * its upload method plays the part of a draw that makes storage and copies what is pending. Most
 * tests upload once to reach a settled state, change the buffer, check which flags that raised,
 * and may upload again to see which bytes arrive. The flags thus carry the work from the base
 * class to the device layer.
 */
#include "vantor/video/IBuffer.h"

#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"
#include "vantor/video/SMappedVertexStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;

// A device layer in memory: storage is a byte vector, an upload copies the dirty range (or everything when the
// range is empty or inverted), and every call is counted.
class CMemoryBuffer : public IBuffer {
public:
    // Passes everything on to the base class. With own set, the data must come from new uint8_t[],
    // as the tests do it.
    CMemoryBuffer(E_BUFFER_USAGE usage, uint32_t size, void* data, bool own)
        : IBuffer(EBT_VERTEX, usage, size, data, own) {}

    // What a draw does: make storage when asked and upload what is pending.
    void bindImpl(uint32_t, uint32_t) override {
        // Storage comes before the copy. Assigning fills it with zeros, so its old contents are
        // lost and the client copy has to follow.
        if (hasStateFlag(EBSF_RECREATE) || !hasStateFlag(EBSF_HAS_STORAGE)) {
            storage.assign(getSize(), 0);
            setStateFlags(EBSF_HAS_STORAGE);
        }
        // Either flag is enough, since recreated storage is empty even when no upload was asked
        // for. Without client data the storage stays zeroed.
        if (hasStateFlag(EBSF_UPLOAD | EBSF_RECREATE) && getClientData() != nullptr) {
            uint32_t start = getDirtyStart();
            uint32_t end = getDirtyEnd();
            // An already cleared range has start 0xFFFFFFFF and end 0, which lands here and
            // becomes the whole buffer.
            if (start >= end) {
                start = 0;
                end = getSize();
            }
            // A new buffer has the end 0xFFFFFFFF, so it must be cut to the size: for 8 bytes the
            // copy is 0 to 8.
            end = std::min(end, getSize());
            std::memcpy(storage.data() + start, getClientData() + start, end - start);
            uploads.emplace_back(start, end);
        }
        // Cleared even if there was nothing to copy, so a buffer without client data settles too.
        clearStateFlags(EBSF_UPLOAD | EBSF_RECREATE);
        clearDirtyRange();
    }
    // Drops the storage and forgets an earlier failure, but leaves the client copy and the pending
    // flags to the base class.
    void unbindImpl(uint32_t, uint32_t) override {
        ++unbinds;
        storage.clear();
        clearStateFlags(EBSF_HAS_STORAGE | EBSF_STORAGE_FAILED);
    }
    void* mapImpl(uint32_t access) override {
        ++deviceMaps;
        lastDeviceAccess = access;
        // One byte holds both values: the access in the upper bits and a map count of 1 in the
        // lower ones.
        setMapState(static_cast<uint8_t>((access << kMapAccessShift) | 1));
        // Tells the base class that the outermost unmap has to end a device mapping.
        setStateFlags(EBSF_DEVICE_MAPPED);
        return storage.data();
    }
    void unmapImpl() override { ++deviceUnmaps; }
    // The method is const but has to return a writable pointer, hence the cast.
    void* getDeviceMapping() const override { return const_cast<uint8_t*>(storage.data()); }
    Ptr<IBuffer> cloneImpl() override { return nullptr; }
    // Writes straight into the storage, so a bind must have made it large enough first.
    void subDataImpl(uint32_t offset, uint32_t size, const void* source, uint32_t, uint32_t) override {
        std::memcpy(storage.data() + offset, source, size);
    }

    void upload() { bindImpl(0, 0); }
    // What a device layer does when it cannot make storage.
    void failStorage() {
        // Falls back to client memory and leaves the failure flag as the mark that tells this from
        // a buffer created with that usage.
        setStateFlags(EBSF_STORAGE_FAILED);
        setUsage(EBU_CLIENT_MEMORY);
    }

    std::vector<uint8_t> storage;
    // Start and end of each copy, with the end not included.
    std::vector<std::pair<uint32_t, uint32_t>> uploads;
    int unbinds = 0;
    int deviceMaps = 0;
    int deviceUnmaps = 0;
    // Starts at a value that no test expects, so an access of 0 can be told from no device map at
    // all.
    uint32_t lastDeviceAccess = 99;
};

constexpr uint8_t kOwns = IBuffer::EBSF_OWNS_DATA;
constexpr uint8_t kUpload = IBuffer::EBSF_UPLOAD;
constexpr uint8_t kRecreate = IBuffer::EBSF_RECREATE;
constexpr uint8_t kNewer = IBuffer::EBSF_DEVICE_NEWER;
constexpr uint8_t kStorage = IBuffer::EBSF_HAS_STORAGE;

Ptr<CMemoryBuffer> makeMemoryBuffer(E_BUFFER_USAGE usage, uint32_t size, void* data, bool own) {
    return Ptr<CMemoryBuffer>(new CMemoryBuffer(usage, size, data, own));
}

// A new buffer records what its first bind has to do. Data asks for an upload, a device usage asks
// for storage, and client memory asks for neither.
TEST(IBuffer, ConstructionFlagsFollowDataAndUsage) {
    uint8_t borrowed[8] = {};
    EXPECT_EQ(makeMemoryBuffer(EBU_STATIC, 8, borrowed, false)->getStateFlags(), kUpload | kRecreate);
    EXPECT_EQ(makeMemoryBuffer(EBU_DYNAMIC, 8, new uint8_t[8], true)->getStateFlags(), kOwns | kUpload | kRecreate);
    // Without data the buffer counts as owning its (empty) client side, even though own is false.
    EXPECT_EQ(makeMemoryBuffer(EBU_STREAM, 8, nullptr, false)->getStateFlags(), kOwns | kRecreate);
    EXPECT_EQ(makeMemoryBuffer(EBU_CLIENT_MEMORY, 8, borrowed, false)->getStateFlags(), 0);
    const Ptr<CMemoryBuffer> buffer = makeMemoryBuffer(EBU_STATIC, 8, borrowed, false);
    EXPECT_EQ(buffer->getDirtyStart(), 0u);
    // The range is open-ended and not tied to the 8 bytes; the device layer cuts it to the size.
    EXPECT_EQ(buffer->getDirtyEnd(), 0xFFFFFFFFu);
    EXPECT_FALSE(buffer->isMapped());
}

// Follows one buffer through a chain of resets, with an upload between them to clear the pending
// flags. The expected flags therefore show what that one reset added. The last argument forces new
// storage even when the size stays the same.
TEST(IBuffer, ResetSchedulesWhatTheNewDataNeeds) {
    uint8_t first[64] = {};
    const Ptr<CMemoryBuffer> buffer = makeMemoryBuffer(EBU_STATIC, 0, nullptr, false);
    buffer->upload();
    ASSERT_EQ(buffer->getStateFlags(), kOwns | kStorage);

    // Borrowed data: upload and storage of the new size; the buffer does not own it.
    buffer->reset(64, first, false, false);
    // The storage flag stays up beside the recreate flag: the old storage exists until the next
    // bind replaces it.
    EXPECT_EQ(buffer->getStateFlags(), kUpload | kRecreate | kStorage);
    buffer->upload();
    buffer->reset(64, first, false, false);
    EXPECT_EQ(buffer->getStateFlags(), kStorage) << "the same pointer and size change nothing";

    // A new owned block of the same size: an upload into the existing storage; forced: new storage too.
    buffer->reset(64, new uint8_t[64](), true, false);
    EXPECT_EQ(buffer->getStateFlags(), kOwns | kUpload | kStorage);
    buffer->upload();
    buffer->reset(64, new uint8_t[64](), true, true);
    EXPECT_EQ(buffer->getStateFlags(), kOwns | kUpload | kRecreate | kStorage);
    buffer->upload();

    // Size 0 frees the owned block; the device storage must then be refreshed.
    buffer->reset(0, nullptr, false, false);
    EXPECT_EQ(buffer->getClientData(), nullptr);
    EXPECT_EQ(buffer->getSize(), 0u);
    // The null pointer counts as owned again. The upload is scheduled although there is nothing
    // left to copy.
    EXPECT_EQ(buffer->getStateFlags(), kOwns | kUpload | kStorage);

    // No data on either side: only a size change asks for new storage.
    buffer->upload();
    buffer->reset(32, nullptr, false, false);
    // Going from 0 to 32 bytes needs new storage, but without data there is no upload.
    EXPECT_EQ(buffer->getStateFlags(), kOwns | kRecreate | kStorage);

    // Client memory never schedules device work.
    const Ptr<CMemoryBuffer> client = makeMemoryBuffer(EBU_CLIENT_MEMORY, 0, nullptr, false);
    client->reset(64, first, false, true);
    EXPECT_EQ(client->getStateFlags(), 0);
    client->reset(0, nullptr, false, true);
    // Even a forced reset leaves just the ownership flag, which follows from the null data.
    EXPECT_EQ(client->getStateFlags(), kOwns);
}

// Maps may nest, and their ranges are merged into one. The upload must wait for the last unmap,
// because the outer pointer can still be written until then.
TEST(IBuffer, NestedMapsScheduleOneUploadAtTheOutermostUnmap) {
    const Ptr<CMemoryBuffer> buffer = makeMemoryBuffer(EBU_DYNAMIC, 64, new uint8_t[64](), true);
    buffer->upload();
    auto* outer = static_cast<uint8_t*>(buffer->mapRange(IBuffer::kAccessWriteClient, 16, 32));
    // The pointer is already moved to the start of the range, so outer[0] is byte 16 of the
    // buffer.
    ASSERT_EQ(outer, buffer->getClientData() + 16);
    auto* inner = static_cast<uint8_t*>(buffer->mapRange(IBuffer::kAccessWriteClient, 0, 8));
    EXPECT_EQ(inner, buffer->getClientData());
    EXPECT_EQ(buffer->getMapCount(), 2u);
    // The last two arguments are start and end: 16 to 32 joined with 0 to 8 gives 0 to 32. Bytes 8
    // to 15 are included although neither map covers them.
    EXPECT_EQ(buffer->getDirtyStart(), 0u);
    EXPECT_EQ(buffer->getDirtyEnd(), 32u);
    outer[0] = 0xAB;
    inner[1] = 0xCD;

    buffer->unmap();
    EXPECT_EQ(buffer->getMapCount(), 1u);
    // One map is still open, so nothing is scheduled yet.
    EXPECT_FALSE(buffer->hasStateFlag(kUpload));
    buffer->unmap();
    EXPECT_FALSE(buffer->isMapped());
    EXPECT_TRUE(buffer->hasStateFlag(kUpload));

    // Only the range written reaches the device.
    buffer->upload();
    // The first entry is the upload of the whole buffer before the maps.
    ASSERT_EQ(buffer->uploads.size(), 2u);
    EXPECT_EQ(buffer->uploads.back(), (std::pair<uint32_t, uint32_t>(0, 32)));
    EXPECT_EQ(buffer->storage[16], 0xAB);
    EXPECT_EQ(buffer->storage[1], 0xCD);
    // This is the empty range: any later write lowers the start and raises the end to exactly its
    // own bounds.
    EXPECT_EQ(buffer->getDirtyStart(), 0xFFFFFFFFu);
    EXPECT_EQ(buffer->getDirtyEnd(), 0u);
}

// Chooses between the two copies by access and by what is pending. The client copy must win while
// an upload waits, because the device does not have the latest bytes then.
TEST(IBuffer, MapsPreferDeviceOrClientByAccess) {
    const Ptr<CMemoryBuffer> buffer = makeMemoryBuffer(EBU_STATIC, 16, new uint8_t[16](), true);
    buffer->upload();

    // Below 4, mapRange maps the device storage (read bit kept, write bit added); the unmap ends that mapping
    // and schedules no upload.
    void* mapped = buffer->mapRange(1, 0, 16);
    EXPECT_EQ(mapped, buffer->storage.data());
    // The request was 1, and adding the write bit gives 1 | 2 = 3.
    EXPECT_EQ(buffer->lastDeviceAccess, 3u);
    mapped = buffer->mapRange(4, 0, 16);
    EXPECT_EQ(mapped, buffer->storage.data()) << "nested maps keep the outer mapping";
    buffer->unmap();
    buffer->unmap();
    // Two unmaps but one device unmap: the inner one just lowers the count.
    EXPECT_EQ(buffer->deviceUnmaps, 1);
    EXPECT_FALSE(buffer->hasStateFlag(kUpload));
    EXPECT_FALSE(buffer->hasStateFlag(IBuffer::EBSF_DEVICE_MAPPED));

    // map with nothing pending maps the device storage; with a pending upload it gives the client copy.
    mapped = buffer->map(IBuffer::kAccessWrite);
    EXPECT_EQ(mapped, buffer->storage.data());
    EXPECT_EQ(buffer->lastDeviceAccess, 0u);
    buffer->unmap();
    // Writes the client copy alone, which leaves an upload pending for the map that follows.
    buffer->subData(0, 4, "abcd", IBuffer::kTargetClient, 0, 0);
    mapped = buffer->map(IBuffer::kAccessWrite);
    EXPECT_EQ(mapped, buffer->getClientData());
    buffer->unmap();

    // Neither client data nor storage: nothing to map.
    const Ptr<CMemoryBuffer> empty = makeMemoryBuffer(EBU_STATIC, 16, nullptr, false);
    // This buffer was not bound, so no storage exists although its creation asked for some.
    EXPECT_EQ(empty->map(IBuffer::kAccessWrite), nullptr);
    EXPECT_EQ(empty->mapRange(IBuffer::kAccessWriteClient, 4, 8), nullptr);
    // A map that returns null is not counted, so no unmap may follow it.
    EXPECT_FALSE(empty->isMapped());
}

TEST(IBuffer, AReadMapRefreshesTheClientCopyFromNewerDeviceData) {
    const Ptr<CMemoryBuffer> buffer = makeMemoryBuffer(EBU_DYNAMIC, 4, new uint8_t[4](), true);
    buffer->upload();
    // Goes to the device alone. The client copy still holds zeros and the buffer is marked as
    // newer on the device.
    buffer->subData(0, 4, "wxyz", IBuffer::kTargetDevice, 0, 0);
    EXPECT_TRUE(buffer->hasStateFlag(kNewer));
    EXPECT_EQ(buffer->getClientData()[0], 0);

    // The read map first copies the device data into the client copy, then returns the client
    // pointer.
    const auto* data = static_cast<const uint8_t*>(buffer->map(IBuffer::kAccessRead));
    ASSERT_EQ(data, buffer->getClientData());
    EXPECT_EQ(std::memcmp(data, "wxyz", 4), 0);
    EXPECT_FALSE(buffer->hasStateFlag(kNewer));
    // One short device mapping was made for the copy and ended again. The map count of 1 belongs
    // to the caller's map.
    EXPECT_EQ(buffer->deviceMaps, 1);
    EXPECT_EQ(buffer->deviceUnmaps, 1);
    EXPECT_EQ(buffer->getMapCount(), 1u);
    buffer->unmap();
    EXPECT_FALSE(buffer->hasStateFlag(kUpload)) << "reading schedules no upload";
}

TEST(IBuffer, SubDataWritesTheTargetsItNames) {
    const Ptr<CMemoryBuffer> buffer = makeMemoryBuffer(EBU_STATIC, 8, new uint8_t[8](), true);
    buffer->upload();
    buffer->subData(2, 3, "abc", IBuffer::kTargetClient, 0, 0);
    EXPECT_TRUE(buffer->hasStateFlag(kUpload));
    EXPECT_EQ(buffer->getDirtyStart(), 2u);
    // Offset 2 plus 3 bytes ends at 5, so the range covers bytes 2, 3 and 4.
    EXPECT_EQ(buffer->getDirtyEnd(), 5u);
    buffer->upload();

    buffer->subData(4, 2, "de", IBuffer::kTargetClient | IBuffer::kTargetDevice, 0, 0);
    // With both sides written they agree, so neither an upload nor a refresh of the client copy is
    // due.
    EXPECT_EQ(buffer->getStateFlags() & (kUpload | kNewer), 0);
    // The first write put a, b, c at bytes 2 to 4. The second replaced the c and added one byte,
    // which leaves abde at 2 to 5.
    EXPECT_EQ(std::memcmp(buffer->storage.data() + 2, "abde", 4), 0);
    EXPECT_EQ(std::memcmp(buffer->getClientData() + 2, "abde", 4), 0);

    // Client memory ignores device writes.
    uint8_t bytes[4] = {};
    const Ptr<CMemoryBuffer> client = makeMemoryBuffer(EBU_CLIENT_MEMORY, 4, bytes, false);
    client->subData(0, 2, "zz", IBuffer::kTargetDevice, 0, 0);
    EXPECT_EQ(client->getStateFlags(), 0);

    // 6 + 4 = 10 is past the end of the 8 bytes; a debug build must stop with a message that
    // contains this word.
    EXPECT_DEBUG_DEATH(buffer->subData(6, 4, "past", IBuffer::kTargetClient, 0, 0), "outside");
}

// Turns borrowed data into a private copy, after which the lender may change or free its own. The
// result says whether a copy was made, so a second call returns false, as does a buffer without
// data whatever its size.
TEST(IBuffer, OwnClientDataCopiesBorrowedDataOnce) {
    uint8_t borrowed[4] = {1, 2, 3, 4};
    const Ptr<CMemoryBuffer> buffer = makeMemoryBuffer(EBU_STATIC, 4, borrowed, false);
    ASSERT_TRUE(buffer->ownClientData());
    EXPECT_NE(buffer->getClientData(), borrowed);
    EXPECT_TRUE(buffer->hasStateFlag(kOwns));
    borrowed[0] = 9;
    EXPECT_EQ(buffer->getClientData()[0], 1);
    EXPECT_FALSE(buffer->ownClientData());
    EXPECT_FALSE(makeMemoryBuffer(EBU_STATIC, 0, nullptr, false)->ownClientData());
    EXPECT_FALSE(makeMemoryBuffer(EBU_STATIC, 16, nullptr, false)->ownClientData());
}

TEST(IBuffer, SwitchingToStaticDropsTheStorageAndUploadsTheWholeCopyAnew) {
    // The start state of a buffer and what switchToStatic must leave behind. The unbind count
    // shows whether old storage was released, which is due just where storage existed and the
    // usage really changes.
    struct SCase {
        const char* name;
        E_BUFFER_USAGE usage;
        bool uploaded; // had device storage before the switch
        E_BUFFER_USAGE usageAfter;
        int unbinds;
        uint8_t flagsAfter;
    };
    const SCase cases[] = {
        {"client memory", EBU_CLIENT_MEMORY, false, EBU_STATIC, 0, kOwns | kUpload | kRecreate},
        {"dynamic with storage", EBU_DYNAMIC, true, EBU_STATIC, 1, kOwns | kUpload | kRecreate},
        {"stream without storage", EBU_STREAM, false, EBU_STATIC, 0, kOwns | kUpload | kRecreate},
        {"already static", EBU_STATIC, true, EBU_STATIC, 0, kOwns | kStorage},
    };
    for (const SCase& c : cases) {
        auto* data = new uint8_t[16];
        // A value other than zero, so copied bytes can be told from freshly zeroed storage.
        std::memset(data, 7, 16);
        const Ptr<CMemoryBuffer> buffer = makeMemoryBuffer(c.usage, 16, data, true);
        if (c.uploaded) {
            buffer->upload();
        }
        buffer->switchToStatic();
        EXPECT_EQ(buffer->getUsage(), c.usageAfter) << c.name;
        EXPECT_EQ(buffer->unbinds, c.unbinds) << c.name;
        EXPECT_EQ(buffer->getStateFlags(), c.flagsAfter) << c.name;
        // The next bind fills new storage from the whole client copy.
        buffer->upload();
        // In the row that was already static this upload copies nothing; the bytes are those of
        // the upload before the switch.
        EXPECT_EQ(buffer->storage, std::vector<uint8_t>(16, 7)) << c.name;
    }

    // A buffer the device layer could give no storage stays in client memory.
    const Ptr<CMemoryBuffer> failed = makeMemoryBuffer(EBU_STATIC, 16, new uint8_t[16](), true);
    failed->failStorage();
    failed->switchToStatic();
    // The usage is the same as in the first row above, which does become static. The failure flag
    // makes the difference.
    EXPECT_EQ(failed->getUsage(), EBU_CLIENT_MEMORY);
    EXPECT_TRUE(failed->hasStateFlag(IBuffer::EBSF_STORAGE_FAILED));
}

// The helper holds one map at a time: mapping another stream ends the previous map, and the end of
// its scope ends the last one. Client memory buffers keep the device layer out of it.
TEST(SMappedVertexStream, MapsOneStreamAtATime) {
    const Ptr<CMemoryBuffer> first = makeMemoryBuffer(EBU_CLIENT_MEMORY, 32, new uint8_t[32](), true);
    const Ptr<CMemoryBuffer> second = makeMemoryBuffer(EBU_CLIENT_MEMORY, 32, new uint8_t[32](), true);
    SVertexStream positions{first, 12, 0, EVAVT_FLOAT, 3, 12};
    SVertexStream colours{second, 4, 17, EVAVT_UNSIGNED_BYTE, 4, 4};
    {
        SMappedVertexStream mapped;
        mapped.map(positions, IBuffer::kAccessWriteClient);
        EXPECT_EQ(mapped.data, first->getClientData() + 12);
        EXPECT_TRUE(first->isMapped());
        // No unmap is called in between, yet the first buffer is released by this call.
        mapped.mapConst(colours, IBuffer::kAccessRead);
        EXPECT_FALSE(first->isMapped());
        // The helper keeps a pointer to the caller's stream, not a copy, so the stream has to
        // outlive the mapping.
        EXPECT_EQ(mapped.stream, &colours);
        EXPECT_EQ(mapped.data, second->getClientData() + 4);
    }
    // The inner braces exist for this check: the destructor has run and released the second
    // buffer.
    EXPECT_FALSE(second->isMapped());
}

} // namespace
