#pragma once

#include "tools/bdae/MeshDatabase.h"

#include <string>

// A scene file holding one mesh: a 2 x 2 square in the plane z = 0 around the origin, wound to face -z.
inline std::string WriteWallSceneFile() {
    tools::SMeshDatabaseSource source;
    tools::SMeshSource quad;
    quad.name = "wall";
    quad.positions = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    quad.buffers.push_back({0, 2, 1, 0, 3, 2});
    source.meshes.push_back(quad);
    tools::SNodeSource wall;
    wall.id = "wall";
    wall.mesh = 0;
    source.nodes.push_back(wall);
    return tools::WriteMeshDatabase(source);
}
