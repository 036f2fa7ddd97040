#pragma once

class CDataStream;

// The object library "gol.bin" read whole through the engine's file system (the working directory,
// which is the bundle, while no engine device exists) into a stream that owns its bytes; null when it
// cannot be read.
CDataStream* LoadObjectLibrary();
