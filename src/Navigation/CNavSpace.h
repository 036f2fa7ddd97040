#pragma once

class CZone;

// A zone's voxel navigation space, through which flying characters find their way. So far it knows its
// zone; its cell grid and its reader come with the navigation.
class CNavSpace {
public:
    CZone* GetZone() const { return m_zone; }
    void SetZone(CZone* zone) { m_zone = zone; }

private:
    CZone* m_zone = nullptr;
};
