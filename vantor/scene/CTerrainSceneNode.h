#pragma once

#include "vantor/core/stringc.h"
#include "vantor/scene/CMesh.h"
#include "vantor/scene/ISceneNode.h"

#include <memory>
#include <vector>

namespace vantor::io {
class IFileSystem;
class IReadFile;
} // namespace vantor::io
namespace vantor::video {
class IVideoDriver;
}

namespace vantor::scene {

constexpr uint32_t ESNT_TERRAIN = makeTypeCode('t', 'e', 'r', 'r');

// A heightmap turned into a square grid of vertices (one per pixel of a square as wide as the image), cut into
// square patches that are drawn at a detail level chosen per patch from the camera distance. Border vertices
// next to a coarser patch snap to its step, so no cracks open. The grid is kept twice: unscaled in the mesh
// (the source) and in world space in the render buffer, whose index list is rewritten every registered frame
// from the patch levels and which is drawn with an identity world matrix.
//
// Vertex (x, z) has index x * grid size + z and the source position (x, height, z); patch (px, pz) has index
// px * patch count + pz and covers vertices px * cells .. (px + 1) * cells in x, the same in z.
class CTerrainSceneNode : public ISceneNode {
public:
    struct STerrainPatch {
        // -1: not drawn (outside the view or not yet computed).
        int32_t level = -1;
        core::aabbox3df box = core::aabbox3df::empty();
        core::vector3df center;
        // The patches before in x, after in x, after in z and before in z; null at the grid border.
        STerrainPatch* neighbours[4] = {};
    };

    // mask names the vertex attributes (position is always there; texture-coordinate set 1 needs set 0).
    CTerrainSceneNode(const Ptr<io::IFileSystem>& fileSystem, int32_t id, uint32_t mask, int32_t maxLevelCount,
                      int32_t patchSize, const core::vector3df& position, const core::quaternion& rotation,
                      const core::vector3df& scale);
    ~CTerrainSceneNode() override;

    // Builds the grid from an image file with the driver of the scene manager (or the given one): heights from
    // the pixels' luminance, smoothed by the passes, every vertex coloured with color. False, leaving the node
    // unchanged, without a file or when no image loader reads it.
    bool buildFromHeightmap(io::IReadFile* file, uint32_t color, int32_t smoothingPasses);
    bool buildFromHeightmap(io::IReadFile* file, uint32_t color, int32_t smoothingPasses, video::IVideoDriver* driver);
    // Rewrites the render grid's texture coordinates: set 0 repeats scale1 times over the terrain, set 1 scale2
    // times (scale1 times when scale2 is 0).
    void setTextureScales(float scale1, float scale2);

    // The terrain's own transformation (the node's stays as constructed): each setter re-derives the render grid
    // and forces a new choice of detail levels.
    const core::vector3df& getScale() const override { return m_terrainScale; }
    void setScale(const core::vector3df& scale) override;
    const core::quaternion& getRotation() const override { return m_terrainRotation; }
    void setRotation(const core::quaternion& rotation) override;
    const core::vector3df& getPosition() const override { return m_terrainPosition; }
    void setPosition(const core::vector3df& position) override;

    // Registers once per frame while there is an active camera, recomputes the patch levels when the camera
    // moved, turned or zoomed enough (or the transformation changed), and rewrites the index list.
    bool onRegisterSceneNodeInternal(const void* context) override;
    void renderInternal(void* renderData) override;
    const core::aabbox3df& getBoundingBox() const override { return m_terrainBox; }
    void getCullingData(ICullingDataConsumer& consumer) override;
    Ptr<video::CMaterial> getMaterial(uint32_t index) override { return m_mesh->getMaterial(index); }
    uint32_t getMaterialCount() const override { return m_mesh->getMeshBufferCount(); }
    uint32_t getType() const override { return ESNT_TERRAIN; }
    // The node's attributes, then "Heightmap", "TextureScale1" and "TextureScale2".
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    // A new heightmap name loads that file through the file system; then the texture scales and the node's
    // attributes are applied.
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;
    Ptr<ISceneNode> clone() override;

    // Writes the index list of the current patch levels; answers the number of indices written.
    template <class T> int32_t preRenderIndicesCalculationsDirect(T* indices);

    const Ptr<CMesh>& getMesh() const { return m_mesh; }
    const Ptr<CMeshBuffer>& getRenderBuffer() const { return m_renderBuffer; }
    int32_t getGridSize() const { return m_gridSize; }
    int32_t getPatchCount() const { return m_patchCount; }
    int32_t getMaxLevelCount() const { return m_maxLevelCount; }
    const std::vector<double>& getLevelThresholds() const { return m_levelThresholds; }
    const STerrainPatch& getPatch(int32_t px, int32_t pz) const { return m_patches[px * m_patchCount + pz]; }
    int32_t getIndicesWritten() const { return m_indicesWritten; }
    const core::stringc& getHeightmapName() const { return m_heightmapName; }
    float getTextureScale1() const { return m_textureScale1; }
    float getTextureScale2() const { return m_textureScale2; }

private:
    void smoothHeights(int32_t passes);
    void computeGridNormals();
    void computeLodThresholds();
    void allocatePatches();
    void updatePatchBounds();
    void transformGrid();
    void selectPatchLevels(const core::vector3df& cameraPosition, const core::aabbox3df& frustumBox);
    void rebuildIndices();
    int32_t gridIndex(int32_t px, int32_t pz, int32_t x, int32_t z) const;

    int32_t m_gridSize = 0;
    core::vector3df m_terrainPosition;
    core::quaternion m_terrainRotation;
    core::vector3df m_rotationPivot;
    core::vector3df m_terrainScale;
    core::vector3df m_terrainCenter;
    int32_t m_patchSize;
    int32_t m_patchCells;
    int32_t m_patchCount = 0;
    int32_t m_maxLevelCount;
    core::aabbox3df m_terrainBox{core::vector3df(99999.9f), core::vector3df(-99999.9f)};
    std::vector<double> m_levelThresholds;
    std::unique_ptr<STerrainPatch[]> m_patches;
    Ptr<CMesh> m_mesh;
    Ptr<CMeshBuffer> m_renderBuffer;
    int32_t m_indicesWritten = 0;
    bool m_forceUpdate = false;
    core::vector3df m_lastCameraPosition{-99999.9f};
    core::vector3df m_lastCameraRotation{-99999.9f};
    float m_lastCameraFov = 0.0f;
    float m_cameraMovementDelta = 10.0f;
    float m_cameraRotationDelta = 1.0f;
    float m_cameraFovDelta = 0.1f;
    float m_textureScale1 = 1.0f;
    float m_textureScale2 = 1.0f;
    core::stringc m_heightmapName;
    Ptr<io::IFileSystem> m_fileSystem;
};

} // namespace vantor::scene
