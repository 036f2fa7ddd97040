#pragma once

#include <string>
#include <utility>

// The back end's storage handler: the player's records kept in the storage service. So far the
// statistics text (the statistics object's text form, key "key3_01"): the last text uploaded or
// downloaded; the requests themselves come with the storage service.
class CQuorra {
public:
    static constexpr const char* kStatisticsKey = "key3_01";

    const std::string& GetStatisticsText() const { return m_statisticsText; }
    void SetStatisticsText(std::string text) { m_statisticsText = std::move(text); }

private:
    std::string m_statisticsText;
};
