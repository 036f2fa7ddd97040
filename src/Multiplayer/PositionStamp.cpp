/*
 * Encodes the stamp once, in the constructor, then keeps one bit per receiver; a receiver above 12
 * is refused.
 */
#include "Multiplayer/PositionStamp.h"

#include "Multiplayer/MessageWords.h"

PositionStamp::PositionStamp(int32_t time) {
    m_bytes[0] = kMessageType;
    message_words::PutWord(m_bytes.data() + 1, static_cast<uint32_t>(time));
}

bool PositionStamp::TakeFor(size_t receiver) {
    if (receiver > kHostReceiver || m_taken.test(receiver)) {
        return false;
    }
    m_taken.set(receiver);
    return true;
}
