#pragma once

class IComponentData;

// The player's statistics and achievements. Its constructor publishes it through Get(); destroying it
// clears that pointer. So far it holds the achievement records and whether it was reset; the counters
// come with the statistics themselves.
class CPlayerStats {
public:
    CPlayerStats();
    CPlayerStats(const CPlayerStats&) = delete;
    CPlayerStats& operator=(const CPlayerStats&) = delete;
    virtual ~CPlayerStats();

    static CPlayerStats* Get() { return s_instance; }

    virtual void Reset() { ++m_resetCount; }
    // The achievement records (template 245001, type 16).
    void SetAchievementData(IComponentData* data) { m_achievementData = data; }
    IComponentData* GetAchievementData() const { return m_achievementData; }
    int GetResetCount() const { return m_resetCount; }

private:
    static CPlayerStats* s_instance;

    IComponentData* m_achievementData = nullptr;
    int m_resetCount = 0;
};
