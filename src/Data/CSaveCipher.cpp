/*
 * Enciphers save streams in 8-byte blocks and checks their trailer. Init stores the protected key
 * words and the round constant and records the object as the process-wide cipher; it must run
 * before Process, as the constant is zero until then. SealStream pads, enciphers through Process
 * and appends the checksum, while CheckStream verifies that checksum without the key, so a stream
 * can be checked before it is deciphered.
 */
#include "Data/CSaveCipher.h"

#include "Data/CDataStream.h"
#include "Data/Crc32.h"
#include "Data/ProtectValue.h"

#include <cstring>

namespace {

CSaveCipher* g_instance = nullptr;

constexpr int kBlockBytes = 8;
constexpr int kRounds = 32;

std::uint32_t LoadLittleEndian32(const unsigned char* bytes) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes, 4);
    return value; // the build is little-endian, as was the device
}

void StoreLittleEndian32(unsigned char* bytes, std::uint32_t value) {
    std::memcpy(bytes, &value, 4);
}

} // namespace

CSaveCipher::~CSaveCipher() {
    // The pointer does not own the cipher, so it is cleared only if it still refers to this one.
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

void CSaveCipher::Init(const SaveSealKey& key) {
    for (int i = 0; i < 4; ++i) {
        m_key[i] = static_cast<std::uint32_t>(ProtectValue(static_cast<int>(key[static_cast<std::size_t>(i)]), true));
    }
    m_delta = kDelta;
    g_instance = this;
}

bool CSaveCipher::InitFromBundle() {
    const std::optional<SaveSealKey> key = ReadSaveSealKey();
    // A failed key read leaves a cipher recorded earlier in place.
    if (!key) {
        return false;
    }
    Init(*key);
    return true;
}

CSaveCipher* CSaveCipher::GetInstance() {
    return g_instance;
}

void CSaveCipher::EncryptBlock(const std::uint32_t (&k)[4], unsigned char* block) const {
    std::uint32_t y = LoadLittleEndian32(block);
    std::uint32_t z = LoadLittleEndian32(block + 4);
    std::uint32_t sum = 0;
    for (int round = 0; round < kRounds; ++round) {
        sum += m_delta;
        // z is mixed from the y just computed, so the order of these two lines is part of the
        // format, and DecryptBlock has to undo z first.
        y += ((z << 4) + k[0]) ^ (z + sum) ^ ((z >> 5) + k[1]);
        z += ((y << 4) + k[2]) ^ (y + sum) ^ ((y >> 5) + k[3]);
    }
    StoreLittleEndian32(block, y);
    StoreLittleEndian32(block + 4, z);
}

void CSaveCipher::DecryptBlock(const std::uint32_t (&k)[4], unsigned char* block) const {
    std::uint32_t y = LoadLittleEndian32(block);
    std::uint32_t z = LoadLittleEndian32(block + 4);
    // Starts from the sum that encryption ends with, 32 times the constant modulo 2^32 (0xC6EF3720
    // for kDelta), and steps it down after each round.
    std::uint32_t sum = m_delta * static_cast<std::uint32_t>(kRounds);
    for (int round = 0; round < kRounds; ++round) {
        z -= ((y << 4) + k[2]) ^ (y + sum) ^ ((y >> 5) + k[3]);
        y -= ((z << 4) + k[0]) ^ (z + sum) ^ ((z >> 5) + k[1]);
        sum -= m_delta;
    }
    StoreLittleEndian32(block, y);
    StoreLittleEndian32(block + 4, z);
}

bool CSaveCipher::Process(bool encrypt, int length, void* buffer) const {
    // A zero length passes even with a null buffer and succeeds without touching anything.
    if (length < 0 || length % kBlockBytes != 0 || (length > 0 && buffer == nullptr)) {
        return false;
    }
    std::uint32_t key[4];
    for (int i = 0; i < 4; ++i) {
        key[i] = static_cast<std::uint32_t>(UnprotectValue(static_cast<int>(m_key[i]), true));
    }
    auto* bytes = static_cast<unsigned char*>(buffer);
    for (int offset = 0; offset < length; offset += kBlockBytes) {
        if (encrypt) {
            EncryptBlock(key, bytes + offset);
        } else {
            DecryptBlock(key, bytes + offset);
        }
    }
    return true;
}

bool CSaveCipher::SealStream(CDataStream& stream) const {
    if (stream.IsReadOnly() || stream.HasWriteError()) {
        return false;
    }
    // Padding comes before the length is taken, so Process gets whole blocks. 13 bytes of content
    // become 16, and 24 with the trailer.
    stream.PadTo8();
    stream.SeekToEnd();
    // Room for the trailer first, so that a stream that cannot take it is left unenciphered.
    if (stream.HasWriteError() || !stream.Reserve(kTrailerBytes)) {
        return false;
    }
    const int length = stream.GetSize();
    Process(true, length, stream.GetData());
    // The checksum covers the enciphered bytes, so it must be taken after Process and before the
    // trailer is appended.
    const std::uint32_t crc = Crc32(stream.GetData(), length);
    stream.WriteCount(static_cast<int>(crc));
    stream.WriteCount(0);
    return !stream.HasWriteError();
}

bool CSaveCipher::CheckStream(const CDataStream& stream) const {
    const int size = stream.GetSize();
    if (size < kTrailerBytes || size % kBlockBytes != 0) {
        return false;
    }
    const int length = size - kTrailerBytes;
    std::uint32_t stored = 0;
    std::memcpy(&stored, stream.GetData() + length, 4);
    // The trailer word is big-endian and the build little-endian, hence the swap before comparing.
    return __builtin_bswap32(stored) == Crc32(stream.GetData(), length);
}
