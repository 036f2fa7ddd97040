#pragma once

#include "Render/LodConvention.h"

#include "vantor/collada/CColladaFactory.h"

#include <cstdint>

// The game's collada factory: the one factory through which the game builds its scenes from scene databases
// (installed as the engine's default at start-up). It makes the game's node kinds: LOD roots
// (CColladaRootLODSceneNode), coronas for nodes named with "coronas", the game's lights and cameras. It holds
// the LOD parameters the LOD nodes share: the hysteresis margin, the distance multiplier and the default switch
// distances with their distance table. Nodes whose "prio=" asks for more detail than the device gives are not
// made; textures load through the game's texture loading; while the scene flag is set meshes get the game's
// buffer settings, and while the skin flag is set skinned meshes take techniques that skin on the GPU.
class CCustomColladaFactory : public vantor::collada::CColladaFactory {
public:
    // The program-wide instance.
    static CCustomColladaFactory& GetInstance();

    CCustomColladaFactory();

    // A CColladaRootLODSceneNode given the shared LOD parameters.
    vantor::Ptr<vantor::collada::CRootSceneNode>
    createRootSceneNode(const vantor::collada::CColladaDatabase& database) override;

    // Null for a node dropped at the device's detail level; a CCoronaSceneNode for a node whose name contains
    // "coronas"; else the engine's node.
    vantor::Ptr<vantor::scene::ISceneNode> createNode(const vantor::collada::CColladaDatabase& database,
                                                      const vantor::collada::TResRef<vantor::collada::SNode>& record,
                                                      vantor::collada::CRootSceneNode* root) override;
    // A CCustomColladaCameraSceneNode.
    vantor::Ptr<vantor::collada::CColladaCameraSceneNode>
    createCamera(const vantor::collada::CColladaDatabase& database,
                 const vantor::collada::TResRef<vantor::collada::SCamera>& record,
                 vantor::collada::CRootSceneNode* root) override;
    // A CCustomColladaLightSceneNode.
    vantor::Ptr<vantor::scene::CLightSceneNode>
    createLight(const vantor::collada::CColladaDatabase& database,
                const vantor::collada::TResRef<vantor::collada::SLight>& record,
                vantor::collada::CRootSceneNode* root) override;
    // For the engine device's driver the texture of the image's file through LoadGameTexture with the device
    // profile's sampling; the engine's lookup beside the database when that finds none or for another driver.
    vantor::Ptr<vantor::video::ITexture> getTexture(const vantor::collada::CColladaDatabase& database,
                                                    vantor::video::IVideoDriver* driver,
                                                    vantor::collada::TResRef<vantor::collada::SImage> image) override;
    // The engine's skinned mesh; while the skin flag is set a CCustomSkinnedMesh, whose materials take the first
    // of their current and next technique that skins on the GPU (SelectSupportedTechnique) as they are bound.
    // Unless a level builds its scene, the scene flag is cleared first: the source geometry keeps its copies.
    vantor::Ptr<vantor::collada::IMesh> createSkinnedMesh(const vantor::collada::CColladaDatabase& database,
                                                          vantor::video::IVideoDriver* driver,
                                                          const vantor::collada::TResRef<vantor::collada::SController>& record,
                                                          vantor::collada::CRootSceneNode* root) override;
    // {0, 1, 7} while the scene flag is set, the engine's settings otherwise.
    void getMeshVertexBufferSettings(vantor::collada::SBufferSettings& out,
                                     const vantor::collada::CColladaDatabase& database,
                                     vantor::collada::TResRef<vantor::collada::SMesh> mesh) override;
    void getMeshIndexBufferSettings(vantor::collada::SBufferSettings& out,
                                    const vantor::collada::CColladaDatabase& database,
                                    vantor::collada::TResRef<vantor::collada::SMesh> mesh) override;

    // The margin, and every bound of the default table rebuilt from the default distances.
    void SetLodHysteresis(float margin);
    // The multiplier becomes ratio squared (a view zoomed by ratio keeps finer levels that much farther).
    void SetDistanceMultiplier(float ratio);
    // One default distance and its two bounds (not made monotonic).
    void SetLodDistance(int level, float distance);
    // The ten default distances and the margin; the default table rebuilt.
    void SetLodParameters(float margin, const float (&distances)[kLodLevelCount]);

    void SetSceneFlag(bool flag) { m_sceneFlag = flag ? 1 : 0; }
    bool GetSceneFlag() const { return m_sceneFlag != 0; }
    // The level's hold on the scene flag while it builds its scene at start-up: the flag is cleared, and
    // ConstructColladaScene leaves it alone until the level lets go, which puts back the flag it found. A
    // second hold changes nothing, nor does letting go without one.
    void BeginLevelSceneBuilding();
    void EndLevelSceneBuilding();
    bool IsLevelSceneBuilding() const { return m_levelSceneBuilding; }
    void SetSkinFlag(bool flag) { m_skinFlag = flag ? 1 : 0; }
    bool GetSkinFlag() const { return m_skinFlag != 0; }

    float GetLodHysteresis() const { return m_hysteresisMargin; }
    float GetDistanceMultiplier() const { return m_distanceMultiplier; }
    const float* GetDefaultDistances() const { return m_defaultDistances; }
    const float* GetDefaultDistanceTable() const { return m_defaultTable; }
    // The shared parameters as the LOD nodes read them.
    const float* GetHysteresisPointer() const { return &m_hysteresisMargin; }
    const float* GetDistanceMultiplierPointer() const { return &m_distanceMultiplier; }

private:
    void RebuildDefaultTable();

    float m_hysteresisMargin = 0.0f;
    // 1 until a level sets it, so that LOD scenes built before the first level (menus) keep their levels.
    float m_distanceMultiplier = 1.0f;
    float m_defaultDistances[kLodLevelCount];
    float m_defaultTable[kLodTableSize];
    uint8_t m_sceneFlag = 1;
    bool m_levelSceneBuilding = false;
    // The scene flag the level's hold found.
    uint8_t m_sceneFlagBeforeLevel = 1;
    uint8_t m_skinFlag = 0;
};
