#include "Multiplayer/Comms.h"

#include "Multiplayer/MpManager.h"

#include "vantor/os/Printer.h"

void Comms::Update(MpManager& owner) {
    ReceivePending(owner);
}

int32_t Comms::PutMessageInQueue(uint8_t* datagram, size_t length, int32_t device, bool reliable, bool broadcast) {
    if (datagram != nullptr && length >= kHeaderSize) {
        datagram[0] = reliable ? 1 : 0;
    }
    vantor::os::Printer::logf(vantor::ELL_INFORMATION,
                              "Comms: PutMessageInQueue to not connected device id: %d, broacast: %d\n", device,
                              broadcast ? 1 : 0);
    return -1;
}

void Comms::ReceiveDatagram(MpManager& owner, const uint8_t* datagram, size_t length, int32_t device) {
    if (datagram == nullptr || length < kHeaderSize || length > kLargestDatagram) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "Comms: Received datagram of %d bytes without a header!\n",
                                  static_cast<int>(length));
        return;
    }
    owner.ParseGameMessages(datagram + kHeaderSize, length - kHeaderSize, device);
}

bool Comms::IsTransportMessage(uint8_t type) {
    return type == 1 || type == 2 || type == 3 || type == 13 || type == 15;
}
