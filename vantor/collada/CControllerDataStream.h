#pragma once

#include "vantor/collada/CSkinData.h"
#include "vantor/collada/CStreamedBlock.h"

namespace vantor::collada {

// Controller data that a database streams from its file: a streamed block holding the skin record at its start,
// and the checked copy of that record that every mesh of the skin shares while the block is loaded.
class CControllerDataStream : public CStreamedBlock {
public:
    // The loaded block of the descriptor, or a newly read one; null (logged) when it cannot be read. Call under
    // getLock.
    static Ptr<CControllerDataStream> acquire(CResFile& file, const TResRef<SMeshStream>& descriptor,
                                              io::CFileBlockReader* reader);

    TResRef<SSkin> getSkinRecord() const { return getData().as<SSkin>(); }
    // The skin's data, made from the block's record on first use (null, logged, when it does not hold together).
    Ptr<CSkinData> getSkinData(uint32_t bufferCount, const char* fileName) {
        return CSkinData::get(m_skinData, getSkinRecord(), bufferCount, fileName);
    }

private:
    using CStreamedBlock::CStreamedBlock;

    Ptr<CSkinData> m_skinData;
};

} // namespace vantor::collada
