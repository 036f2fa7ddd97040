#pragma once

#include "sonq/src/MsAdpcm.h"
#include "sonq/src/WavSubDecoderADPCM.h"

namespace sonq {

// Microsoft ADPCM (format tag 2), mono or stereo, with the coefficient pairs of its format extension. On
// the vector path it decodes four consecutive mono blocks, or two stereo blocks, at once.
class WavSubDecoderMSADPCM : public WavSubDecoderADPCM {
public:
    WavSubDecoderMSADPCM(StreamCursor* streamCursor, const WavHeader* header);

protected:
    int DecodeBlocks(const uint8_t* raw, const int* blockBytes, int blocks, int16_t* out, int maxFrames) override;

private:
    // Reads the format extension from the "fmt " chunk right after the RIFF header; false when it does not
    // fit its room or holds more pairs than it has bytes for, or than the format allows.
    bool ReadExtension();
    int DecodeBlocksOnLanes(const uint8_t* raw, const int* blockBytes, int blocks, int16_t* out, int maxFrames);
    // A block whose predictor index has no coefficient pair plays as silence, said once.
    void ReportBadPredictor(bool bad);

    int16_t m_extensionSize = 0;
    int16_t m_extensionFramesPerBlock = 0;
    int16_t m_coefficientCount = 0;
    MsAdpcmCoefficient m_coefficients[kMsAdpcmMaxCoefficients];
    bool m_badPredictorReported = false;
};

} // namespace sonq
