#include "vantor/io/CFileBlockReader.h"

#include "vantor/io/CMemoryReadFile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace vantor;
using namespace vantor::io;

TEST(CFileBlockReader, ReadsBlocksAtOffsetsAndRefusesWhatCannotBeSought) {
    static const char bytes[] = "0123456789";
    const Ptr<IReadFile> file(new CMemoryReadFile(bytes, 10, "blocks", nullptr));
    const Ptr<CFileBlockReader> reader(new CFileBlockReader(file));
    EXPECT_EQ(file->getReferenceCount(), 2);

    char buffer[8] = {};
    EXPECT_EQ(reader->read(3, 4, buffer), 3);
    EXPECT_EQ(std::string(buffer, 3), "456");
    EXPECT_EQ(reader->readBlock(2, 0, buffer), 2);
    EXPECT_EQ(std::string(buffer, 2), "01");
    // A read past the end returns what the file has after the seek.
    EXPECT_EQ(reader->read(8, 7, buffer), 3);
    EXPECT_EQ(std::string(buffer, 3), "789");

    // An offset beyond the end, or sizes and offsets past 31 bits, read nothing.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(reader->read(2, 11, buffer), 0);
    EXPECT_EQ(reader->read(2, 0x80000000u, buffer), 0);
    EXPECT_EQ(reader->read(0x80000000u, 0, buffer), 0);
    EXPECT_EQ(buffer[0], 'x');

    const Ptr<CFileBlockReader> empty(new CFileBlockReader(nullptr));
    EXPECT_EQ(empty->read(1, 0, buffer), 0);
}

} // namespace
