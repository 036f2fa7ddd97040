#pragma once

#include <vector>

// The whole file through the engine device's file system; empty when there is no device, the file cannot be
// opened or read, or it is empty.
std::vector<char> ReadEngineFile(const char* fileName);
