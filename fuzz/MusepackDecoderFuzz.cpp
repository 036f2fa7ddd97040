// The Musepack decoder over arbitrary bytes: a stream is refused (channels 0) or decodes within the
// cursor's contract; nothing its header claims is allocated past the limit, nothing leaks.
#include "SonqDecoderFuzz.h"

#include "sonq/src/DecoderMPC.h"
#include "sonq/src/SonqLog.h"

#include <cstddef>
#include <cstdint>
#include <string>

int FuzzMusepackDecoder(const uint8_t* data, std::size_t size) {
    if (size > (1u << 18)) {
        return 0;
    }
    sonq::SetLogSink([](const std::string&) {});
    sonqfuzz::DecodeWithFactory(&sonq::MusepackDecoderFactory, data, size);
    sonq::SetLogSink({});
    return 0;
}
