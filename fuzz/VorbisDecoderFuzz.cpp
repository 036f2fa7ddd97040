// The Ogg Vorbis decoder over arbitrary bytes: a stream is refused (channels 0, with its log line) or
// decodes within the cursor's contract; nothing it claims is allocated past the limit, nothing leaks.
// Each input runs as it is and once more with every page's checksum made right, so that mutations reach
// the Vorbis headers and packets behind the page check.
#include "SonqDecoderFuzz.h"

#include "sonq/src/DecoderVorbis.h"
#include "sonq/src/SonqLog.h"

#include "tools/sound/OggPages.h"

#include <cstddef>
#include <cstdint>
#include <string>

int FuzzVorbisDecoder(const uint8_t* data, std::size_t size) {
    if (size > (1u << 18)) {
        return 0;
    }
    sonq::SetLogSink([](const std::string&) {});
    sonqfuzz::DecodeWithFactory(&sonq::VorbisDecoderFactory, data, size);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string mended = tools::WithOggPageChecksums(bytes);
    if (mended != bytes) {
        sonqfuzz::DecodeWithFactory(&sonq::VorbisDecoderFactory, reinterpret_cast<const uint8_t*>(mended.data()),
                                    mended.size());
    }
    sonq::SetLogSink({});
    return 0;
}
