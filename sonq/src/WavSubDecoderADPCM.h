#pragma once

#include "sonq/src/WavSubDecoder.h"

namespace sonq {

// What the two ADPCM sub-decoders share: blocks read from the single data chunk into a raw buffer, decoded
// a step at a time (one block, or several consecutive blocks on the vector path) into an output buffer
// that Decode empties; the length comes from the "fact" chunk.
class WavSubDecoderADPCM : public WavSubDecoder {
public:
    WavSubDecoderADPCM(StreamCursor* streamCursor, const WavHeader* header);
    ~WavSubDecoderADPCM() override;

    int Decode(void* buffer, int bytes) override;
    int Seek(int frame) override;
    bool HasData() override;

    int FramesPerBlock() const { return m_framesPerBlock; }
    bool UsesVectorPath() const { return m_vector; }

protected:
    // Sets the block geometry and allocates the buffers for blocksPerStep blocks of blockFrames frames;
    // false (the sub-decoder invalid) when they cannot be had.
    bool SetUpBlocks(int framesPerBlock, int blocksPerStep, bool vector);
    // Warns when the data of a block does not split evenly between the channels.
    void CheckBlockSplit(int headerBytesPerChannel) const;
    // Decodes blocks (each padded with zeros to a whole block in the raw buffer, blockBytes[i] of it read)
    // into the output buffer, at most maxFrames frames in all; the frames written.
    virtual int DecodeBlocks(const uint8_t* raw, const int* blockBytes, int blocks, int16_t* out, int maxFrames) = 0;

    int32_t m_blockAlign = 0;
    int32_t m_rawStride = 0; // bytes of one block in the raw buffer: the block align rounded up to whole words

private:
    // Reads and decodes the next step's blocks; the frames now held.
    int BlockStep();
    bool DataLeft() const { return m_dataBytesRead < chunkSize; }

    int32_t m_framesPerBlock = 0;
    int32_t m_blocksPerStep = 1;
    bool m_vector = false;
    uint8_t* m_raw = nullptr;
    int16_t* m_out = nullptr;
    uint32_t m_dataBytesRead = 0;
    int32_t m_dataStart = 0;
    int32_t m_framesHeld = 0;
    int32_t m_framesUsed = 0;
};

} // namespace sonq
