#pragma once

// The operations the data-stream fuzz target applies, each chosen by one byte of the stream itself;
// the seed writer lays its streams out as these operations and their operands.
enum EDataStreamFuzzOp : unsigned char {
    FUZZ_READ_BOOL,
    FUZZ_READ_BYTE,
    FUZZ_READ_SHORT,
    FUZZ_READ_USHORT,
    FUZZ_READ_INT,
    FUZZ_READ_FLOAT,
    FUZZ_READ_VECTOR3,
    FUZZ_READ_QUATERNION,
    FUZZ_READ_STRING,
    FUZZ_GET_DICT_STRING,
    FUZZ_GET_WIDE_DICT_STRING, // the index follows as an int
    FUZZ_SKIP_BLOCK,
    FUZZ_READ_BLOCK,  // length, content read as bytes, end byte
    FUZZ_READ_LIST,   // a count of ints, then the ints
    FUZZ_READ_BYTES,  // a byte count, then the bytes
    FUZZ_SEEK,        // an absolute position as an int
    FUZZ_READ_FIELDS, // int, short, byte, float and bool as one grouped read
    FUZZ_OP_COUNT
};
