/*
 * Answers what light reaches a position by sampling the loaded irradiance volumes. A load reads a
 * whole file into a temporary list and then appends it to the shared volume list, which the
 * lookups walk in load order. The mode flags send a lookup down one of three paths: a single
 * volume, a weighted average or a blend of two. All three sample at the shared grid index and
 * combine the records with the arithmetic of CIrradiancePoint.
 */
#include "vantor/irradiance/CIrradianceManager.h"

#include "vantor/CDevice.h"
#include "vantor/io/IFileSystem.h"
#include "vantor/io/LittleEndian.h"
#include "vantor/irradiance/readVolume.h"
#include "vantor/os/Printer.h"

#include <algorithm>

namespace vantor::irradiance {

namespace {

// A volume that contributes to a combined lookup, with its distance or weight.
struct SContribution {
    const CIrradianceVolume* volume;
    // The averaging lookup stores a weight here, 1 for a containing volume; the two-volume lookup
    // stores a distance, 0 for a containing volume.
    float value;
};

// Marks places that no volume lights.
const video::SColorf kUnlitColor(1.0f, 0.0f, 1.0f);

} // namespace

CIrradianceManager::CIrradianceManager(CDevice* owner) : m_owner(owner) {}

CIrradianceManager::~CIrradianceManager() {
    clear();
}

SIrradianceShaderConstants CIrradianceManager::getIrradianceConstants(const core::vector3df& position) {
    return getIrradiance(position).toShaderConstants();
}

CIrradiancePoint CIrradianceManager::getIrradiance(const core::vector3df& position) {
    // Without the combine flag the average and blend flags have no effect. With it, average wins
    // over blend, and combine alone falls through to a default record.
    if ((m_flags & EIMF_COMBINE) == 0) {
        return getSingleVolumeIrradiance(position);
    }
    if ((m_flags & EIMF_AVERAGE) != 0) {
        return getAveragedIrradiance(position);
    }
    if ((m_flags & EIMF_BLEND_TWO) != 0) {
        return getTwoVolumeIrradiance(position);
    }
    return {};
}

const std::vector<std::unique_ptr<CIrradianceVolume>>& CIrradianceManager::getVolumes() const {
    return m_volumes;
}

CIrradianceManager::SFoundVolume CIrradianceManager::findVolume(const core::vector3df& position) {
    for (const auto& volume : m_volumes) {
        if (volume->contains(position)) {
            return {volume.get(), true};
        }
    }
    if ((m_flags & EIMF_NEAR_VOLUMES) == 0) {
        return {};
    }
    SFoundVolume nearest;
    float nearestDistance = 0.0f;
    for (const auto& volume : m_volumes) {
        const float distance = volume->getDistance(position);
        // The null test lets the first volume in range set the distance to beat, since
        // nearestDistance starts at 0. The strict comparison keeps the earlier volume on equal
        // distances.
        if (distance <= m_maxSearchDistance && (nearest.volume == nullptr || distance < nearestDistance)) {
            nearest.volume = volume.get();
            nearestDistance = distance;
        }
    }
    return nearest;
}

CIrradiancePoint CIrradianceManager::getSingleVolumeIrradiance(const core::vector3df& position) {
    // findVolume is virtual, so an override changes the volume used here; the two combining
    // lookups walk the list themselves and do not use the maximum search distance.
    const SFoundVolume found = findVolume(position);
    if (found.volume == nullptr) {
        return CIrradiancePoint(kUnlitColor);
    }
    CIrradiancePoint record = found.volume->sample(position, m_gridIndex);
    if (!found.inside) {
        // Fades towards darkness with the distance; beyond the falloff the factor passes 1 unclamped.
        record.lerp(record, CIrradiancePoint(), found.volume->getDistance(position) / found.volume->getFalloff());
    }
    return record;
}

CIrradiancePoint CIrradianceManager::getAveragedIrradiance(const core::vector3df& position) const {
    std::vector<SContribution> contributions;
    for (const auto& volume : m_volumes) {
        if (volume->contains(position)) {
            contributions.push_back({volume.get(), 1.0f});
        }
    }
    if ((m_flags & EIMF_NEAR_VOLUMES) != 0) {
        for (const auto& volume : m_volumes) {
            // Containing volumes already joined with weight 1 above; skipping them keeps them from
            // counting twice.
            if (volume->contains(position)) {
                continue;
            }
            const float distance = volume->getDistance(position);
            if (distance <= volume->getFalloff()) {
                // The weight falls linearly from 1 at distance 0 to 0 at the falloff: distance 2
                // with falloff 8 gives 0.75.
                contributions.push_back({volume.get(), 1.0f - distance / volume->getFalloff()});
            }
        }
    }

    CIrradiancePoint sum;
    float weights = 0.0f;
    CIrradiancePoint weighted;
    for (const SContribution& contribution : contributions) {
        weighted.scaled(contribution.volume->sample(position, m_gridIndex), contribution.value);
        sum.add(weighted);
        weights += contribution.value;
    }
    // A lone contribution is not normalised, so a single near volume of weight 0.75 stays dimmed
    // to three quarters. With weights 1 and 0.75 the sum is divided by 1.75.
    if (contributions.size() >= 2) {
        sum.scale(1.0f / weights);
    }
    return sum;
}

CIrradiancePoint CIrradianceManager::getTwoVolumeIrradiance(const core::vector3df& position) const {
    std::vector<SContribution> candidates;
    for (const auto& volume : m_volumes) {
        if (volume->contains(position)) {
            candidates.push_back({volume.get(), 0.0f});
        }
    }
    // Near volumes are considered only when no volume contains the position, so a containing
    // volume is not blended with its neighbours.
    if (candidates.empty() && (m_flags & EIMF_NEAR_VOLUMES) != 0) {
        for (const auto& volume : m_volumes) {
            const float distance = volume->getDistance(position);
            if (distance <= volume->getFalloff()) {
                candidates.push_back({volume.get(), distance});
            }
        }
    }

    if (candidates.empty()) {
        return {};
    }
    const SContribution& first = candidates[0];
    CIrradiancePoint record = first.volume->sample(position, m_gridIndex);
    // A value of 0 means the position lies in this volume or touches it, so its sample is used
    // alone. This comes before the count checks because several overlapping volumes are allowed
    // here.
    if (first.value == 0.0f) {
        return record;
    }
    if (candidates.size() == 1) {
        record.lerp(record, CIrradiancePoint(), first.value / first.volume->getFalloff());
        return record;
    }
    if (candidates.size() == 2) {
        const SContribution& second = candidates[1];
        // The nearer volume dominates: distances 2 and 6 give 2 / 8 = 0.25, so three quarters of
        // the first sample and one quarter of the second.
        record.lerp(record, second.volume->sample(position, m_gridIndex), first.value / (first.value + second.value));
        return record;
    }
    os::Printer::log("Warning : can't modulate more than 2 volumes...", ELL_ERROR);
    return {};
}

void CIrradianceManager::load(const char* fileName, const core::vector3df& offset) {
    // A manager without an owner takes the same path as a file that does not open, including the
    // log message.
    io::IFileSystem* fileSystem = m_owner != nullptr ? m_owner->getFileSystem() : nullptr;
    const Ptr<io::IReadFile> file = fileSystem != nullptr ? fileSystem->createAndOpenFile(fileName) : nullptr;
    if (file == nullptr) {
        os::Printer::logf(ELL_ERROR,
                          "ERROR: Irradiance Manager: The file %s cannot be opened.\n"
                          "*** IRRADIANCE WILL NOT BE ENABLE. ***",
                          fileName);
        return;
    }
    uint8_t word[4] = {};
    if (file->read(word, 4) != 4 || io::readLittleEndian32(word) != kFileMagic) {
        os::Printer::logf(ELL_ERROR,
                          "ERROR: Irradiance Manager: The file %s is not a valid file for irradiance.\n"
                          "*** IRRADIANCE WILL NOT BE ENABLE. ***",
                          fileName);
        return;
    }
    std::fill_n(word, 4, uint8_t{0});
    // A file that ends inside the version word is reported as a different version too.
    if (file->read(word, 4) != 4 || static_cast<int32_t>(io::readLittleEndian32(word)) != kFileVersion) {
        os::Printer::logf(ELL_WARNING,
                          "WARNING: Irradiance Manager: The file %s is of a different version, please rebuild "
                          "irradiance.\n*** IRRADIANCE WILL NOT BE ENABLE. ***",
                          fileName);
        return;
    }
    if (file->read(word, 4) != 4) {
        os::Printer::logf(ELL_ERROR,
                          "ERROR: Irradiance Manager: The file %s ends before its volume count.\n"
                          "*** IRRADIANCE WILL NOT BE ENABLE. ***",
                          fileName);
        return;
    }
    const auto count = static_cast<int32_t>(io::readLittleEndian32(word));

    // The file's volumes join the list only when all of them read well.
    std::vector<std::unique_ptr<CIrradianceVolume>> loaded;
    const int32_t bytesLeft = file->getSize() - file->getPos();
    if (count > 0) {
        // The count comes from the file, so the reservation is capped by how many records of a
        // header and one point the remaining bytes could hold. A zero or negative count reserves
        // nothing, skips the loop and adds no volumes.
        loaded.reserve(static_cast<std::size_t>(std::min(count, bytesLeft / (kVolumeHeaderSize + kPointSize))));
    }
    for (int32_t v = 0; v < count; ++v) {
        std::unique_ptr<CIrradianceVolume> volume = readVolume(file.get(), offset);
        if (volume == nullptr) {
            return;
        }
        loaded.push_back(std::move(volume));
    }
    for (auto& volume : loaded) {
        m_volumes.push_back(std::move(volume));
    }
}

void CIrradianceManager::clear() {
    // The list owns the volumes, so volume pointers obtained earlier from findVolume or getVolumes
    // dangle after this.
    m_volumes.clear();
}

} // namespace vantor::irradiance
