// The game's irradiance manager: its volume lookup, its default irradiance and its mode.
#include "Render/CCustomIrradianceManager.h"

#include "vantor/irradiance/CIrradianceVolume.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using vantor::core::vector3df;
using vantor::irradiance::CIrradianceVolume;

std::unique_ptr<CIrradianceVolume> Box(const vector3df& low, const vector3df& high) {
    return std::make_unique<CIrradianceVolume>(low, high, 1.0f, 1, 2.0f);
}

// Inside (faces included) the first containing volume wins with distance 0; outside the nearest box by the length
// of the per-axis excesses, the first of equal distances; nothing and 1e10 for no volumes.
TEST(CustomIrradianceManager, FindVolumeTakesTheFirstContainingElseTheNearest) {
    CCustomIrradianceManager::VolumeList volumes;
    float distance = 0.0f;
    CCustomIrradianceManager::SFoundVolume found = CCustomIrradianceManager::FindVolume(volumes, {}, distance);
    EXPECT_EQ(found.volume, nullptr);
    EXPECT_FALSE(found.inside);
    EXPECT_EQ(distance, 1e10f);

    volumes.push_back(Box({0, 0, 0}, {10, 10, 10}));
    found = CCustomIrradianceManager::FindVolume(volumes, {13, 5, 5}, distance);
    EXPECT_EQ(found.volume, volumes[0].get());
    EXPECT_FALSE(found.inside);
    EXPECT_FLOAT_EQ(distance, 3.0f);

    volumes.push_back(Box({5, 5, 5}, {20, 20, 20}));
    volumes.push_back(Box({30, 0, 0}, {40, 10, 10}));
    const struct {
        vector3df point;
        int volume;
        bool inside;
        float distance;
    } cases[] = {
        {{7, 7, 7}, 0, true, 0.0f},    // in the first two: the first
        {{10, 10, 10}, 0, true, 0.0f}, // on a face
        {{15, 15, 15}, 1, true, 0.0f}, // in the second only
        {{25, 5, 5}, 1, false, 5.0f},  // nearer to the second than to the third (5 against 5: the first of them)
        {{28, 0, 0}, 2, false, 2.0f},  // nearest the third
        {{-3, -4, 5}, 0, false, 5.0f}, // two axes beyond the first
    };
    for (const auto& c : cases) {
        found = CCustomIrradianceManager::FindVolume(volumes, c.point, distance);
        EXPECT_EQ(found.volume, volumes[c.volume].get()) << c.point.X;
        EXPECT_EQ(found.inside, c.inside) << c.point.X;
        EXPECT_FLOAT_EQ(distance, c.distance) << c.point.X;
    }
}

// The default irradiance: ambient (0.6, 0.6, 0.65) and a light of weight (0.4, 0.4, 0.35); mode bits 5.
TEST(CustomIrradianceManager, StartsWithTheGamesDefaultIrradianceAndMode) {
    const CCustomIrradianceManager manager(nullptr);
    EXPECT_EQ(manager.getFlags() & 7, 5);
    EXPECT_EQ(manager.GetDefaultValue(), 5.0f);
    const auto& record = manager.GetDefaultIrradiance();
    EXPECT_FLOAT_EQ(record.getCoefficient(0, 0), 0.6f * 3.5449078f + 0.4f * 0.8340960f);
    EXPECT_FLOAT_EQ(record.getCoefficient(2, 0), 0.65f * 3.5449078f + 0.35f * 0.8340960f);
    EXPECT_FLOAT_EQ(record.getCoefficient(1, 4), 0.4f * 3.2304401f);
    EXPECT_FLOAT_EQ(record.getCoefficient(2, 2), 0.35f * -1.4158028f);
    EXPECT_EQ(record.getCoefficient(0, 8), 0.0f);
}

} // namespace
