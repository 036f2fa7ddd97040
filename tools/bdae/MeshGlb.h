#pragma once

#include "tools/bdae/MeshDatabase.h"

#include <string>
#include <vector>

namespace tools {

// The meshes as binary glTF 2.0 (".glb"): one glTF mesh per mesh with one triangle primitive per buffer
// (POSITION, NORMAL and TEXCOORD_0 when given, 16-bit indices), one node per mesh and one scene; all data in the
// binary chunk. The benchmarks load it with another library to compare with the scene database of the meshes.
std::string WriteMeshesAsGlb(const std::vector<SMeshSource>& meshes);

} // namespace tools
