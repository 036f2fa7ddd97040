#pragma once

#include "Render/LodConvention.h"

#include "vantor/collada/CColladaFactory.h"

#include <cstdint>

// The game's collada factory: the one factory through which the game builds its scenes from scene databases
// (installed as the engine's default at start-up). Built so far: the roots of scenes are LOD roots
// (CColladaRootLODSceneNode), and the factory holds the LOD parameters they share: the hysteresis margin, the
// distance multiplier and the default switch distances with their distance table.
class CCustomColladaFactory : public vantor::collada::CColladaFactory {
public:
    // The program-wide instance.
    static CCustomColladaFactory& GetInstance();

    CCustomColladaFactory();

    // A CColladaRootLODSceneNode given the shared LOD parameters.
    vantor::Ptr<vantor::collada::CRootSceneNode>
    createRootSceneNode(const vantor::collada::CColladaDatabase& database) override;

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
    // 0 until a level sets it.
    float m_distanceMultiplier = 0.0f;
    float m_defaultDistances[kLodLevelCount];
    float m_defaultTable[kLodTableSize];
    uint8_t m_sceneFlag = 1;
    uint8_t m_skinFlag = 0;
};
