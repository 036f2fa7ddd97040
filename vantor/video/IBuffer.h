#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/video/E_BUFFER_TYPE.h"
#include "vantor/video/E_BUFFER_USAGE.h"

#include <cstdint>

namespace vantor::video {

// A vertex or index buffer: a block of client memory that may also live in device storage. The base keeps
// the client copy, its ownership, the pending device work (state flags), the range changed since the last
// upload and nested mapping; the device layer supplies storage, uploads and device mappings.
//
// Upload cycle: a client change (reset, a writing map, subData to the client) sets EBSF_UPLOAD (and
// EBSF_RECREATE when storage must be remade); the device layer uploads the dirty range, or the whole buffer
// when the range is empty or inverted, then clears both flags and empties the range. Every map or mapRange
// is matched by one unmap; only the outermost access decides whether an upload is scheduled.
class IBuffer : public virtual IReferenceCounted {
public:
    // State flags.
    static constexpr uint8_t EBSF_OWNS_DATA = 0x01;      // frees the client data; also set while there is none
    static constexpr uint8_t EBSF_UPLOAD = 0x02;         // the client data must reach the device storage
    static constexpr uint8_t EBSF_RECREATE = 0x04;       // the storage must be (re)created at the next upload
    static constexpr uint8_t EBSF_DEVICE_NEWER = 0x08;   // the device storage holds newer data than the client
    static constexpr uint8_t EBSF_HAS_STORAGE = 0x10;    // device storage exists
    static constexpr uint8_t EBSF_STORAGE_FAILED = 0x20; // the device layer could not make storage
    static constexpr uint8_t EBSF_DEVICE_MAPPED = 0x40;  // the current map is served by the device layer

    // Map state: the nested map count in bits 0 to 4, the outermost access code in bits 5 to 7.
    static constexpr uint8_t kMapCountMask = 0x1F;
    static constexpr uint8_t kMapAccessShift = 5;

    // Access codes of map and mapRange: with map, 1 reads (the client copy is refreshed from newer device
    // data first), 3 and 4 write (the last unmap schedules an upload), 0 and 2 neither. With mapRange, codes
    // below 4 prefer a device mapping where storage exists, 4 prefers the client copy.
    static constexpr uint32_t kAccessRead = 1;
    static constexpr uint32_t kAccessWrite = 3;
    static constexpr uint32_t kAccessWriteClient = 4;

    // subData targets.
    static constexpr uint32_t kTargetClient = 1;
    static constexpr uint32_t kTargetDevice = 2;

    // The empty range (nothing to upload) and the whole buffer.
    static constexpr uint32_t kRangeNone = 0xFFFFFFFF;

    ~IBuffer() override;

    // Slot 3: binds the device buffer, creating storage and uploading pending data.
    virtual void bindImpl(uint32_t a, uint32_t b) = 0;
    // Slot 4: releases the device storage.
    virtual void unbindImpl(uint32_t a, uint32_t b) = 0;
    // Slot 5: maps the device storage; sets the map state and EBSF_DEVICE_MAPPED.
    virtual void* mapImpl(uint32_t access) = 0;
    // Slot 6: ends a device mapping.
    virtual void unmapImpl() = 0;
    // Slot 7: the current device mapping.
    virtual void* getDeviceMapping() const = 0;
    // Slot 8: a new buffer with the same contents.
    virtual Ptr<IBuffer> cloneImpl() = 0;
    // Slot 9: writes straight into the device storage.
    virtual void subDataImpl(uint32_t offset, uint32_t size, const void* source, uint32_t a, uint32_t b) = 0;

    // Replaces the client data (own: the buffer takes ownership of data; force: the storage is remade even if
    // the size stays).
    void reset(uint32_t size, void* data, bool own, bool force);
    // Maps the whole buffer; null when there is neither client data nor device storage.
    void* map(uint32_t access);
    // Maps and widens the dirty range by [start, end); answers the byte at start. Callers that map everything
    // pass 0 and kRangeNone.
    void* mapRange(uint32_t access, uint32_t start, uint32_t end);
    // Ends one level of mapping.
    void unmap();
    // Writes size bytes at offset into the client copy (kTargetClient) and/or the device storage now
    // (kTargetDevice); a and b go to the device layer. A range outside the buffer is refused.
    void subData(uint32_t offset, uint32_t size, const void* source, uint32_t targets, uint32_t a, uint32_t b);
    // Copies borrowed client data into a block the buffer owns; false when it already owns its data, has no
    // data or is empty.
    bool ownClientData();
    // Moves the buffer to device storage of usage EBU_STATIC: existing storage is dropped first (unbindImpl) and
    // the next bind makes it anew from the whole client copy. Nothing happens when the buffer is already static
    // or when the device layer could not give it storage before (it is then drawn from its client copy).
    void switchToStatic();
    // Moves the buffer to another usage: device storage it has is dropped first (unbindImpl); with a device usage
    // the next bind makes the storage anew from the whole client copy. Nothing happens for the same usage.
    void changeUsage(E_BUFFER_USAGE usage);

    uint8_t* getClientData() const { return m_clientData; }
    uint32_t getSize() const { return m_size; }
    uint32_t getDirtyStart() const { return m_dirtyStart; }
    uint32_t getDirtyEnd() const { return m_dirtyEnd; }
    E_BUFFER_TYPE getType() const { return m_type; }
    E_BUFFER_USAGE getUsage() const { return m_usage; }
    uint8_t getStateFlags() const { return m_stateFlags; }
    bool hasStateFlag(uint8_t flag) const { return (m_stateFlags & flag) != 0; }
    uint8_t getMapState() const { return m_mapState; }
    uint32_t getMapCount() const { return m_mapState & kMapCountMask; }
    bool isMapped() const { return getMapCount() != 0; }

protected:
    // Flags: ownership (set also without data), plus an upload when data is given and a storage creation,
    // both only for device usages.
    IBuffer(E_BUFFER_TYPE type, E_BUFFER_USAGE usage, uint32_t size, void* data, bool own);

    // For the device layer.
    void setStateFlags(uint8_t flags) { m_stateFlags |= flags; }
    void clearStateFlags(uint8_t flags) { m_stateFlags &= static_cast<uint8_t>(~flags); }
    void setMapState(uint8_t state) { m_mapState = state; }
    // A device layer that cannot give the buffer storage draws it from its client copy from then on.
    void setUsage(E_BUFFER_USAGE usage) { m_usage = usage; }
    // After an upload: nothing is dirty.
    void clearDirtyRange() {
        m_dirtyStart = kRangeNone;
        m_dirtyEnd = 0;
    }

private:
    void freeClientData();

    uint8_t* m_clientData;
    uint32_t m_size;
    uint32_t m_dirtyStart = 0;
    uint32_t m_dirtyEnd = kRangeNone;
    E_BUFFER_TYPE m_type;
    E_BUFFER_USAGE m_usage;
    uint8_t m_stateFlags;
    uint8_t m_mapState = 0;
};

} // namespace vantor::video
