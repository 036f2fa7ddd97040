/*
 * Acquires controller blocks through the shared streamed-block code, supplying the "controller"
 * label, the skin record's size and a lambda that constructs this class from the same file and
 * descriptor.
 */
#include "vantor/collada/CControllerDataStream.h"

namespace vantor::collada {

Ptr<CControllerDataStream> CControllerDataStream::acquire(CResFile& file, const TResRef<SMeshStream>& descriptor,
                                                          io::CFileBlockReader* reader) {
    return CStreamedBlock::acquire<CControllerDataStream>(file, descriptor, reader, "controller", SSkin::kSize,
                                                          [&] { return new CControllerDataStream(file, descriptor); });
}

} // namespace vantor::collada
