// Terrain heightmaps from arbitrary bytes (any image format the loaders read): a heightmap either builds a
// square grid no wider than its buffers allow, drawn once from above, or leaves the node unchanged.
#include "FuzzProperty.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/CTerrainSceneNode.h"
#include "vantor/video/CNullDriver.h"

#include "tests/support/MemoryFileDevice.h"

#include <cstddef>
#include <cstdint>

// Builds a fresh scene for each input, with a null driver in place of a real one, so no state
// passes from one run to the next. The terrain joins the scene before it is built; only when the
// build succeeds is a camera added and the scene animated and drawn once, which takes the new grid
// through the drawing code.
int FuzzTerrainHeightmap(const uint8_t* data, std::size_t size) {
    using vantor::Ptr;
    if (size > (1u << 20)) {
        return 0;
    }
    const Ptr<tests::MemoryFileSystem> files(new tests::MemoryFileSystem);
    const Ptr<vantor::video::IVideoDriver> driver(new vantor::video::CNullDriver(nullptr, {320, 240}));
    const Ptr<vantor::scene::CSceneManager> manager(
        new vantor::scene::CSceneManager(driver.get(), files.get(), new vantor::scene::CSceneGraphCuller));
    // Asks for two sets of texture coordinates and the normal, one bit for each attribute.
    constexpr uint32_t kFuzzTerrainMask =
        1u << vantor::video::EVA_TEXCOORD0 | 1u << (vantor::video::EVA_TEXCOORD0 + 1) | 1u << vantor::video::EVA_NORMAL;
    const Ptr<vantor::scene::CTerrainSceneNode> terrain(new vantor::scene::CTerrainSceneNode(
        files, -1, kFuzzTerrainMask, 5, 17, {0, 0, 0}, vantor::core::quaternion(), {1, 1, 1}));
    manager->getRootSceneNode()->addChild(terrain);
    // The name stays the same whatever format the bytes have, and the check below compares against
    // it.
    const Ptr<vantor::io::IReadFile> heightmap =
        vantor::io::createMemoryReadFile(data, static_cast<int32_t>(size), "heightmap.bmp", false);
    if (terrain->buildFromHeightmap(heightmap.get(), 0xFF336699, 1)) {
        RequireProperty(terrain->getHeightmapName() == "heightmap.bmp", "a built terrain names its heightmap");
        // The target is one unit off in z, so the view is not exactly vertical and does not run
        // parallel to the y axis.
        const Ptr<vantor::scene::CCameraSceneNode> camera(
            new vantor::scene::CCameraSceneNode(1, {8, 40, 8}, {8, 0, 9}));
        manager->getRootSceneNode()->addChild(camera);
        manager->setActiveCamera(camera);
        manager->onAnimate(16.0f, false);
        manager->drawAll(nullptr, false, true);
    }
    return 0;
}
