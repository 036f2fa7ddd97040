/*
 * Supplies a fixed default irradiance record and picks the volume that serves a position. The
 * record is computed once at construction. The lookup is a linear pass over the volume list whose
 * order settles overlaps and ties, so reordering the list can change the result.
 */
#include "Render/CCustomIrradianceManager.h"

#include "vantor/irradiance/CIrradianceVolume.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;
using vantor::irradiance::CIrradiancePoint;

namespace {

constexpr uint8_t kGameIrradianceModeBits = 5;
constexpr uint8_t kIrradianceModeMask = 7;
constexpr float kNoVolumeDistance = 1e10f;

// Nine coefficients per channel for an ambient term a and a light from above of weight b.
CIrradiancePoint MakeDefaultIrradiance() {
    const float ambient[3] = {0.6f, 0.6f, 0.65f};
    const float directional[3] = {0.4f, 0.4f, 0.35f};
    const float weights[9] = {0.8340960f, -1.4446967f, -1.4158028f, -1.4446967f, 3.2304401f,
                              3.1658313f, 1.7543088f,  3.1658313f,  0.0f};
    CIrradiancePoint record;
    for (uint32_t channel = 0; channel < 3; ++channel) {
        for (uint32_t k = 0; k < 9; ++k) {
            record.setCoefficient(channel, k, directional[channel] * weights[k]);
        }
        // Replaces the coefficient 0 written by the loop, adding the ambient part that only this
        // coefficient carries. For the first channel that is 0.6 * 3.5449078 + 0.4 * 0.8340960,
        // about 2.4606.
        record.setCoefficient(channel, 0, ambient[channel] * 3.5449078f + directional[channel] * weights[0]);
    }
    return record;
}

// The length of the per-axis excesses of the point over the box (0 inside).
float IrradianceBoxDistance(const vantor::irradiance::CIrradianceVolume& volume, const vector3df& point) {
    const vector3df& low = volume.getMinimum();
    const vector3df& high = volume.getMaximum();
    // On each axis at most one difference is positive. For a box from 0 to 10 on every axis and
    // the point (13, 5, -4) the excess is (3, 0, 4), so the distance is 5.
    const vector3df excess(std::max({low.X - point.X, point.X - high.X, 0.0f}),
                           std::max({low.Y - point.Y, point.Y - high.Y, 0.0f}),
                           std::max({low.Z - point.Z, point.Z - high.Z, 0.0f}));
    return excess.getLength();
}

} // namespace

CCustomIrradianceManager::CCustomIrradianceManager(vantor::CDevice* owner)
    : CIrradianceManager(owner), m_defaultIrradiance(MakeDefaultIrradiance()) {
    // Only the low three bits are replaced and the others survive: flags of 0x0F become 0x0D.
    setFlags(static_cast<uint8_t>((getFlags() & ~kIrradianceModeMask) | kGameIrradianceModeBits));
}

CCustomIrradianceManager::SFoundVolume CCustomIrradianceManager::FindVolume(const VolumeList& volumes,
                                                                            const vector3df& point, float& distance) {
    SFoundVolume best;
    distance = kNoVolumeDistance;
    for (const auto& volume : volumes) {
        // Ends the search at once, so a containing volume wins over a nearer-looking one met
        // earlier.
        if (volume->contains(point)) {
            distance = 0.0f;
            return {volume.get(), true};
        }
        const float d = IrradianceBoxDistance(*volume, point);
        // The null test accepts the first volume even if it lies beyond kNoVolumeDistance. The
        // strict comparison then keeps the earlier of two equally distant volumes.
        if (best.volume == nullptr || d < distance) {
            best.volume = volume.get();
            distance = d;
        }
    }
    return best;
}

CCustomIrradianceManager::SFoundVolume CCustomIrradianceManager::findVolume(const vector3df& position) {
    float distance = 0.0f;
    return FindVolume(m_volumes, position, distance);
}
