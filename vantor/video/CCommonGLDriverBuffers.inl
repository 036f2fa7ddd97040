// Buffers of CCommonGLDriver: creation, upload, binding, mapping, cloning and release of OpenGL buffer objects;
// included by CCommonGLDriver.h.
#pragma once

#include "bkf/App.h"
#include "bkf/ThreadRegistry.h"
#include "vantor/task/SFunction.h"
#include "vantor/video/SMapBufferScope.h"

#include <cstring>
#include <vector>

namespace vantor::video {

namespace detail {

constexpr GLenum kBufferUsages[3] = {GL_STATIC_DRAW, GL_DYNAMIC_DRAW, GL_STREAM_DRAW};
constexpr GLenum kWriteOnlyOES = 0x88B9;
constexpr GLenum kReadWriteOES = 0x88BA;

} // namespace detail

template <class Driver, class Set>
Ptr<IBuffer> CCommonGLDriver<Driver, Set>::createBuffer(E_BUFFER_TYPE type, E_BUFFER_USAGE usage, uint32_t size,
                                                        void* data, bool ownsData) {
    return Ptr<IBuffer>(new CBuffer(this, type, usage, size, data, ownsData));
}

template <class Driver, class Set>
void CCommonGLDriver<Driver, Set>::bindBufferName(uint32_t target, GLuint name, bool force) {
    GLuint& cached = m_bindings->buffers[target];
    if (force || cached != name) {
        gl().bindBuffer(target == 0 ? GL_ARRAY_BUFFER : GL_ELEMENT_ARRAY_BUFFER, name);
        cached = name;
    }
}

template <class Driver, class Set> GLenum CCommonGLDriver<Driver, Set>::CBuffer::getTarget() const {
    return getType() == EBT_VERTEX ? GL_ARRAY_BUFFER : getType() == EBT_INDEX ? GL_ELEMENT_ARRAY_BUFFER : 0;
}

template <class Driver, class Set> CCommonGLDriver<Driver, Set>::CBuffer::~CBuffer() {
    if (hasStateFlag(EBSF_DEVICE_MAPPED)) {
        unmapImpl();
    }
    if (m_glName != 0) {
        unbindImpl(0, 0);
    }
}

template <class Driver, class Set> bool CCommonGLDriver<Driver, Set>::CBuffer::bindForWork() {
    if (!bkf::IsRenderThread()) {
        gl().bindBuffer(getTarget(), m_glName);
        return true;
    }
    m_driver->bindBufferName(getType() == EBT_VERTEX ? 0 : 1, m_glName, hasRebindRequest());
    m_rebindRequest.store(false, std::memory_order_release);
    return false;
}

template <class Driver, class Set> void CCommonGLDriver<Driver, Set>::CBuffer::finishOffThreadWork() {
    gl().bindBuffer(getTarget(), 0);
    m_rebindRequest.store(true, std::memory_order_release);
    gl().flush();
}

template <class Driver, class Set> void CCommonGLDriver<Driver, Set>::CBuffer::upload() {
    detail::SGLFunctions& f = gl();
    const bool offThread = bindForWork();
    const GLenum target = getTarget();
    uint8_t* data = getClientData();
    if (hasStateFlag(EBSF_RECREATE)) {
        detail::clearGLErrors(f);
        const E_BUFFER_USAGE usage = getUsage();
        f.bufferData(target, static_cast<GLsizeiptr>(getSize()), data,
                     detail::kBufferUsages[usage < EBU_CLIENT_MEMORY ? usage : 0]);
        if (f.getError() != GL_NO_ERROR) {
            // No device storage: the buffer is drawn from its client copy from now on.
            if (offThread) {
                finishOffThreadWork();
            }
            unbindImpl(0, 0);
            if (getUsage() != EBU_CLIENT_MEMORY) {
                setStateFlags(EBSF_STORAGE_FAILED | EBSF_RECREATE);
                if (data != nullptr) {
                    setStateFlags(EBSF_UPLOAD);
                }
                setUsage(EBU_CLIENT_MEMORY);
            }
            return;
        }
    } else if (data != nullptr) {
        uint32_t start = getDirtyStart();
        uint32_t end = getDirtyEnd();
        if (end < start) {
            start = 0;
            end = getSize();
        }
        end = std::min(end, getSize());
        if (start < end) {
            f.bufferSubData(target, static_cast<GLintptr>(start), static_cast<GLsizeiptr>(end - start), data + start);
        }
    }
    if (offThread) {
        finishOffThreadWork();
    }
    clearDirtyRange();
    clearStateFlags(EBSF_UPLOAD | EBSF_RECREATE);
}

template <class Driver, class Set>
void CCommonGLDriver<Driver, Set>::CBuffer::bindImpl(uint32_t flags, uint32_t timeoutMs) {
    if (!bkf::HasCurrentGLContext()) {
        Ptr<IBuffer> self(this);
        const uint32_t deferredFlags = flags & ~kBindWait;
        queueToRenderThread(task::makeFunction([self, deferredFlags] {
                                const uint8_t stale =
                                    self->getStateFlags() & (EBSF_UPLOAD | EBSF_RECREATE | EBSF_HAS_STORAGE);
                                if (self->getUsage() != EBU_CLIENT_MEMORY && stale != EBSF_HAS_STORAGE) {
                                    self->bindImpl(deferredFlags, 0);
                                }
                            }),
                            (flags & kBindWait) != 0, timeoutMs);
        return;
    }
    if (getUsage() == EBU_CLIENT_MEMORY || getTarget() == 0) {
        return;
    }
    if (m_glName == 0) {
        GLuint name = 0;
        gl().genBuffers(1, &name);
        if (name == 0) {
            return;
        }
        m_glName = name;
        setStateFlags(EBSF_HAS_STORAGE | EBSF_RECREATE);
        upload();
    } else if (hasStateFlag(EBSF_UPLOAD | EBSF_RECREATE)) {
        upload();
    }
    if (m_glName != 0 && (flags & kBindDropClientData) != 0 && getClientData() != nullptr) {
        reset(getSize(), nullptr, false, false);
        clearStateFlags(EBSF_UPLOAD);
    }
}

template <class Driver, class Set>
void CCommonGLDriver<Driver, Set>::CBuffer::unbindImpl(uint32_t /*flags*/, uint32_t /*timeoutMs*/) {
    m_rebindRequest.store(false, std::memory_order_release);
    const GLuint name = m_glName;
    if (name != 0) {
        // Through the buffer's own hold on the cache: the driver may be gone.
        releaseName(gl(), m_bindings, name, false);
    }
    m_glName = 0;
    clearStateFlags(EBSF_HAS_STORAGE | EBSF_STORAGE_FAILED);
    if (getSize() != 0) {
        // The next bind makes a new object and fills it with the whole client copy.
        clearStateFlags(EBSF_DEVICE_NEWER);
        setStateFlags(EBSF_UPLOAD | EBSF_RECREATE);
    }
}

template <class Driver, class Set> void* CCommonGLDriver<Driver, Set>::CBuffer::mapImpl(uint32_t access) {
    const bool deviceAccess = access == 2 || (access == 3 && getClientData() == nullptr);
    if (m_glName != 0 && getTarget() != 0 && deviceAccess && m_driver->hasExtension(detail::EGLE_OES_mapbuffer) &&
        gl().mapBufferOES != nullptr) {
        const bool offThread = bindForWork();
        void* mapping = gl().mapBufferOES(getTarget(), access == 2 ? detail::kWriteOnlyOES : detail::kReadWriteOES);
        if (offThread) {
            finishOffThreadWork();
        }
        if (mapping != nullptr) {
            m_deviceMapping = mapping;
            setMapState(static_cast<uint8_t>(1 + 32 * access));
            setStateFlags(EBSF_DEVICE_MAPPED);
            return mapping;
        }
    }
    if (getClientData() == nullptr) {
        return nullptr;
    }
    const uint32_t mapped = access <= 2 ? 1 : access == 3 ? 5 : access;
    setMapState(static_cast<uint8_t>(1 + 32 * mapped));
    return getClientData();
}

template <class Driver, class Set> void CCommonGLDriver<Driver, Set>::CBuffer::unmapImpl() {
    const bool offThread = bindForWork();
    gl().unmapBufferOES(getTarget());
    if (offThread) {
        finishOffThreadWork();
    }
    m_deviceMapping = nullptr;
    clearStateFlags(EBSF_DEVICE_MAPPED);
    if (getClientData() != nullptr) {
        setStateFlags(EBSF_DEVICE_NEWER);
    }
}

template <class Driver, class Set>
void CCommonGLDriver<Driver, Set>::CBuffer::subDataImpl(uint32_t offset, uint32_t size, const void* source,
                                                        uint32_t flags, uint32_t timeoutMs) {
    if (!bkf::HasCurrentGLContext()) {
        // The caller's bytes need not outlive the call: the queued write keeps its own copy.
        Ptr<IBuffer> self(this);
        const auto* bytes = static_cast<const uint8_t*>(source);
        std::vector<uint8_t> copy(bytes, bytes + size);
        const uint32_t deferredFlags = flags & ~kBindWait;
        queueToRenderThread(task::makeFunction([self, offset, copy = std::move(copy), deferredFlags] {
                                self->subData(offset, static_cast<uint32_t>(copy.size()), copy.data(), kTargetDevice,
                                              deferredFlags, 0);
                            }),
                            (flags & kBindWait) != 0, timeoutMs);
        return;
    }
    if (m_glName == 0) {
        bindImpl(flags & ~kBindDropClientData, timeoutMs);
        if (m_glName == 0) {
            return;
        }
    }
    const bool offThread = bindForWork();
    gl().bufferSubData(getTarget(), static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size), source);
    if (offThread) {
        finishOffThreadWork();
    }
}

template <class Driver, class Set> Ptr<IBuffer> CCommonGLDriver<Driver, Set>::CBuffer::cloneImpl() {
    const uint32_t size = getSize();
    uint8_t* data = getClientData();
    bool owns = hasStateFlag(EBSF_OWNS_DATA);
    if (data == nullptr) {
        // Read the device copy through a mapping; a buffer that cannot be read gives an empty clone.
        SMapBufferScope scope(Ptr<IBuffer>(this), kAccessRead);
        if (scope.getData() != nullptr && size != 0) {
            data = new uint8_t[size];
            std::memcpy(data, scope.getData(), size);
            owns = true;
        }
    } else if (owns) {
        auto* copy = new uint8_t[size];
        std::memcpy(copy, data, size);
        data = copy;
    }
    return Ptr<IBuffer>(new CBuffer(m_driver, getType(), getUsage(), size, data, owns));
}

} // namespace vantor::video
