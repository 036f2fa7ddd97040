// Writes the seeds of the irradiance file's fuzz target into the folder given: volumes of one and several
// grids, flat, uneven and huge boxes, default falloffs, and files cut short or with counts past their end.
#include "WriteSeed.h"

#include "tools/vantor/IrradianceFileWriter.h"

#include <string>

bool WriteIrradianceFileSeeds(const std::filesystem::path& folder) {
    using tools::IrradianceFileWriter;
    const auto ramp = [](int32_t g, int32_t i, int32_t j, int32_t k) {
        IrradianceFileWriter::Point point = IrradianceFileWriter::uniformPoint(static_cast<float>(g + i + j + k));
        point.specularDirection = {0.0f, 1.0f, 0.0f};
        return point;
    };
    const std::string plain = IrradianceFileWriter()
                                  .add(IrradianceFileWriter::makeVolume({0, 0, 0}, {2, 1, 1}, 1.0f, 0.0f, 2, ramp))
                                  .add(IrradianceFileWriter::makeVolume({1, 0, 0}, {10, 0, 3}, 3.0f, 1000.0f, 1, ramp))
                                  .write();
    IrradianceFileWriter::Volume extraGrids =
        IrradianceFileWriter::makeVolume({0, 0, 0}, {1, 1, 1}, 1.0f, 4.0f, 1, ramp);
    extraGrids.storedGridCount = 3;
    // Axes whose point counts multiply past 64 bits.
    IrradianceFileWriter::Volume hugeAxes = IrradianceFileWriter::makeVolume({0, 0, 0}, {1, 1, 1}, 1.0f, 2.0f, 1, ramp);
    hugeAxes.maximum = {1e7f, 1e7f, 1e7f};
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"plain.irr", plain},
        {"empty-list.irr", IrradianceFileWriter().write()},
        {"negative-count.irr", IrradianceFileWriter().setVolumeCount(-1).write()},
        {"count-past-end.irr", IrradianceFileWriter()
                                   .add(IrradianceFileWriter::makeVolume({0, 0, 0}, {0, 0, 0}, 1.0f, 2.0f, 1, ramp))
                                   .setVolumeCount(40)
                                   .write()},
        {"grids-past-end.irr", IrradianceFileWriter().add(extraGrids).write()},
        {"huge-axes.irr", IrradianceFileWriter().add(hugeAxes).write()},
        {"cut.irr", plain.substr(0, plain.size() - 70)},
        {"version-2.irr", IrradianceFileWriter().setVersion(2).write()},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
