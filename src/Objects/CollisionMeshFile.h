#pragma once

#include "Objects/SColTriGroup.h"

#include <string>
#include <string_view>
#include <vector>

class CDataStream;

namespace vantor::io {
class IFileSystem;
}

// The collision mesh of an object: the ".col" file beside its scene file. Big-endian through
// CDataStream: an optional "DICT" header; a group count G (G <= 0: no groups); per group its name (a
// string), a triangle count T and T triangles of nine floats (corners A, B and C) and a signed byte,
// the triangle's surface type. Nothing follows the last group.

// The ".col" name of a scene file: the first ".bdae" and everything after it become ".col"
// ("props/crate.bdae" gives "props/crate.col"); a name without ".bdae" is kept.
std::string CollisionMeshFileName(std::string_view meshFile);

// Parses a whole file into groups. A count that the bytes left cannot hold, or a file cut short,
// gives no groups and false.
bool ReadCollisionMesh(CDataStream& stream, std::vector<SColTriGroup>& groups);

// Opens the ".col" file of a scene file through the file system (whose name resolution picks the
// "_low.col" variant on low geometry) and parses it. A missing file gives no groups and true; a
// damaged one no groups, a log line and false.
bool LoadCollisionMesh(vantor::io::IFileSystem& fileSystem, std::string_view meshFile,
                       std::vector<SColTriGroup>& groups);
