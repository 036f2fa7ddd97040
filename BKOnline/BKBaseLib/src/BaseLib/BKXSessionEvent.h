/*
 * Gives each session outcome its own event class with a fixed type code, so a listener registered
 * for a code knows which class to cast to. BKXSession creates them as locals around a dispatch, so
 * a listener must copy what it needs before returning.
 */
#pragma once

#include "BKOnline/BKBaseLib/src/BaseLib/BKXEvent.h"
#include "BKOnline/BKBaseLib/src/BaseLib/ByteBuffer.h"

#include <cstdint>

namespace BKBaseLib {

// What a session reports to its owner, delivered synchronously (never queued).
class BKXSessionEvent : public BKXEvent {
public:
    enum : int32_t { kConnectSuccess = 0, kIoError = 1, kDisconnect = 2, kSendComplete = 3, kDataRecv = 4 };

    BKXSessionEvent(int32_t type, int32_t errorCode) : BKXEvent(type), m_errorCode(errorCode) {}
    int32_t GetErrorCode() const { return m_errorCode; }

private:
    // Carries a value only for IO errors; the other events here pass 0.
    int32_t m_errorCode = 0;
};

class BKXSessionEventConnectSuccess : public BKXSessionEvent {
public:
    BKXSessionEventConnectSuccess() : BKXSessionEvent(kConnectSuccess, 0) {}
};

// The socket's last error.
class BKXSessionEventIoError : public BKXSessionEvent {
public:
    explicit BKXSessionEventIoError(int32_t error) : BKXSessionEvent(kIoError, error) {}
};

class BKXSessionEventDisconnect : public BKXSessionEvent {
public:
    BKXSessionEventDisconnect() : BKXSessionEvent(kDisconnect, 0) {}
};

class BKXSessionEventSendComplete : public BKXSessionEvent {
public:
    BKXSessionEventSendComplete() : BKXSessionEvent(kSendComplete, 0) {}
};

// The bytes of one read, whole.
class BKXSessionEventDataRecv : public BKXSessionEvent {
public:
    BKXSessionEventDataRecv() : BKXSessionEvent(kDataRecv, 0) {}
    // Not const, because the session fills the buffer after constructing the event and before
    // dispatching it.
    ByteBuffer& GetBuffer() { return m_buffer; }

private:
    ByteBuffer m_buffer;
};

} // namespace BKBaseLib
