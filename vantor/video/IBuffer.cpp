/*
 * Keeps a buffer's client memory and records in state flags what the device storage still needs.
 * Changes to the client copy do not upload by themselves: they set EBSF_UPLOAD or EBSF_RECREATE
 * for the device layer to act on later, while mapImpl and subDataImpl reach the storage at once.
 * Mapping and unmapping share m_mapState, whose access code from the outermost map decides at the
 * last unmap whether an upload is due.
 */
#include "vantor/video/IBuffer.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace vantor::video {

IBuffer::IBuffer(E_BUFFER_TYPE type, E_BUFFER_USAGE usage, uint32_t size, void* data, bool own)
    : m_clientData(static_cast<uint8_t*>(data)), m_size(size), m_type(type), m_usage(usage),
      m_stateFlags(own || data == nullptr ? EBSF_OWNS_DATA : 0) {
    if (usage != EBU_CLIENT_MEMORY) {
        m_stateFlags |= EBSF_RECREATE;
        if (data != nullptr) {
            m_stateFlags |= EBSF_UPLOAD;
        }
    }
}

IBuffer::~IBuffer() {
    // Only the client block is released here. This reset makes no virtual call, as the device
    // layer's part of the object is already destroyed.
    reset(0, nullptr, false, false);
}

void IBuffer::freeClientData() {
    if (hasStateFlag(EBSF_OWNS_DATA)) {
        // Owned blocks must come from new uint8_t[]. The ownership flag stays as it is, so callers
        // set it to suit the next pointer.
        delete[] m_clientData;
    }
    m_clientData = nullptr;
}

void IBuffer::reset(uint32_t size, void* data, bool own, bool force) {
    const bool device = m_usage != EBU_CLIENT_MEMORY;
    const bool storage = hasStateFlag(EBSF_HAS_STORAGE);
    auto* bytes = static_cast<uint8_t*>(data);
    if (size == 0) {
        if (hasStateFlag(EBSF_OWNS_DATA) && m_clientData != nullptr && device) {
            m_stateFlags |= EBSF_UPLOAD;
            if (force || !storage) {
                m_stateFlags |= EBSF_RECREATE;
            }
        }
        freeClientData();
        m_size = 0;
        m_stateFlags = static_cast<uint8_t>((m_stateFlags & ~EBSF_DEVICE_NEWER) | EBSF_OWNS_DATA);
        return;
    }
    // Passing the current pointer again keeps the block and schedules no upload; freeing it first
    // would leave the buffer with a dead pointer.
    if (bytes == m_clientData) {
        if (bytes == nullptr && device && (force || size != m_size || !storage)) {
            m_stateFlags |= EBSF_RECREATE;
        }
    } else {
        freeClientData();
        m_clientData = bytes;
        if (device) {
            // The comparison needs the old size, so m_size is assigned only after this block.
            if (force || size != m_size || !storage) {
                m_stateFlags |= EBSF_RECREATE;
            }
            if (bytes != nullptr) {
                m_stateFlags |= EBSF_UPLOAD;
            }
        }
    }
    m_size = size;
    if (bytes != nullptr && !own) {
        m_stateFlags &= static_cast<uint8_t>(~EBSF_OWNS_DATA);
    } else {
        m_stateFlags |= EBSF_OWNS_DATA;
    }
    // Without a client copy there is nothing to refresh from the device.
    if (m_clientData == nullptr) {
        m_stateFlags &= static_cast<uint8_t>(~EBSF_DEVICE_NEWER);
    }
}

void* IBuffer::mapRange(uint32_t access, uint32_t start, uint32_t end) {
    uint8_t* base = nullptr;
    if (isMapped()) {
        assert(getMapCount() < kMapCountMask && "buffer mapped too deeply");
        // A nested map raises only the count in the low bits; the first map's access code stays in
        // force.
        ++m_mapState;
        base = hasStateFlag(EBSF_DEVICE_MAPPED) ? static_cast<uint8_t*>(getDeviceMapping()) : m_clientData;
    } else if (!hasStateFlag(EBSF_HAS_STORAGE) || (access >= kAccessWriteClient && m_clientData != nullptr)) {
        base = m_clientData;
        if (base != nullptr) {
            m_mapState = static_cast<uint8_t>((access << kMapAccessShift) | 1);
        }
    } else {
        // Bit 1 is set for every request and bit 0 is kept: access 3 gives 3, access 4 without
        // client data gives 2.
        base = static_cast<uint8_t*>(mapImpl((access & 1) | 2));
    }
    // The empty range (kRangeNone, 0) takes the first range exactly: [16, 48) gives 16 to 48, and
    // a later [64, 80) widens it to 16 to 80, gap included.
    m_dirtyStart = std::min(m_dirtyStart, start);
    m_dirtyEnd = std::max(m_dirtyEnd, end);
    return base != nullptr ? base + start : nullptr;
}

void* IBuffer::map(uint32_t access) {
    if (isMapped()) {
        assert(getMapCount() < kMapCountMask && "buffer mapped too deeply");
        ++m_mapState;
        return hasStateFlag(EBSF_DEVICE_MAPPED) ? getDeviceMapping() : m_clientData;
    }
    if (access == kAccessRead && m_clientData != nullptr) {
        if (hasStateFlag(EBSF_DEVICE_NEWER)) {
            if (const void* device = mapImpl(0)) {
                std::memcpy(m_clientData, device, m_size);
            }
            m_stateFlags &= static_cast<uint8_t>(~EBSF_DEVICE_NEWER);
            // The temporary device mapping must end before the client map state is written below;
            // the check covers a mapImpl that mapped nothing.
            if (isMapped()) {
                unmap();
            }
        }
        m_mapState = static_cast<uint8_t>((kAccessRead << kMapAccessShift) | 1);
        return m_clientData;
    }
    // The mask matches if either flag is set. Pending work means the storage is behind the client
    // copy, so the map then falls through to client memory.
    if (hasStateFlag(EBSF_HAS_STORAGE) && !hasStateFlag(EBSF_UPLOAD | EBSF_RECREATE)) {
        return mapImpl(0);
    }
    if (m_clientData != nullptr) {
        m_mapState = static_cast<uint8_t>((access << kMapAccessShift) | 1);
    }
    return m_clientData;
}

void IBuffer::unmap() {
    if (getMapCount() >= 2) {
        --m_mapState;
        return;
    }
    if (hasStateFlag(EBSF_DEVICE_MAPPED)) {
        unmapImpl();
        m_stateFlags &= static_cast<uint8_t>(~EBSF_DEVICE_MAPPED);
    } else if ((m_mapState >> kMapAccessShift) >= kAccessWrite && m_usage != EBU_CLIENT_MEMORY) {
        if (!hasStateFlag(EBSF_HAS_STORAGE)) {
            m_stateFlags |= EBSF_RECREATE;
        }
        if (m_clientData != nullptr) {
            m_stateFlags |= EBSF_UPLOAD;
        }
    }
    m_mapState = 0;
}

void IBuffer::subData(uint32_t offset, uint32_t size, const void* source, uint32_t targets, uint32_t a, uint32_t b) {
    // Subtracting avoids overflow in offset + size: with 100 bytes, offset 90 and size 20, 20
    // exceeds the remaining 10 and is refused.
    if (offset > m_size || size > m_size - offset) {
        assert(!"subData outside the buffer");
        return;
    }
    if ((targets & kTargetClient) != 0 && m_clientData != nullptr) {
        std::memcpy(m_clientData + offset, source, size);
        // When the device is also a target it gets the bytes directly below, so no upload is
        // scheduled.
        if ((targets & kTargetDevice) == 0) {
            m_stateFlags |= EBSF_UPLOAD;
            m_dirtyStart = std::min(m_dirtyStart, offset);
            m_dirtyEnd = std::max(m_dirtyEnd, offset + size);
        }
    }
    if ((targets & kTargetDevice) != 0 && m_usage != EBU_CLIENT_MEMORY) {
        subDataImpl(offset, size, source, a, b);
        if ((targets & kTargetClient) == 0) {
            m_stateFlags |= EBSF_DEVICE_NEWER;
        }
    }
}

bool IBuffer::ownClientData() {
    if (hasStateFlag(EBSF_OWNS_DATA) || m_clientData == nullptr || m_size == 0) {
        return false;
    }
    // The borrowed block is copied, not freed; it still belongs to whoever lent it.
    auto* owned = new uint8_t[m_size];
    std::memcpy(owned, m_clientData, m_size);
    m_clientData = owned;
    m_stateFlags |= EBSF_OWNS_DATA;
    return true;
}

void IBuffer::switchToStatic() {
    if (m_usage == EBU_STATIC || hasStateFlag(EBSF_STORAGE_FAILED)) {
        return;
    }
    if (hasStateFlag(EBSF_HAS_STORAGE)) {
        unbindImpl(0, 0);
    }
    m_usage = EBU_STATIC;
    m_stateFlags |= EBSF_RECREATE;
    if (m_clientData != nullptr) {
        m_stateFlags |= EBSF_UPLOAD;
    }
}

void IBuffer::changeUsage(E_BUFFER_USAGE usage) {
    if (usage == m_usage) {
        return;
    }
    if (hasStateFlag(EBSF_HAS_STORAGE)) {
        unbindImpl(0, 0);
    }
    m_usage = usage;
    // Unlike switchToStatic, an earlier storage failure does not stop the change, and clearing it
    // lets the new usage start afresh.
    m_stateFlags &= static_cast<uint8_t>(~EBSF_STORAGE_FAILED);
    if (usage != EBU_CLIENT_MEMORY) {
        m_stateFlags |= EBSF_RECREATE;
        if (m_clientData != nullptr) {
            m_stateFlags |= EBSF_UPLOAD;
        }
    }
}

} // namespace vantor::video
