// Writes the seeds of the car data fuzz target into the folder given: the test car's record and the records
// the car's tests clamp (too many torque points, too fast an engine, no gears, no mass, no wheelbase), whole and
// cut short.
#include "WriteSeed.h"

#include "Data/CDataStream.h"
#include "tools/objects/CarPhysicsRecords.h"

#include <climits>
#include <string>
#include <vector>

namespace {

std::string CarRecordBytes(const CComponentCarPhysics& car) {
    CDataStream stream(512);
    car.Write(stream);
    return std::string(stream.GetData(), static_cast<size_t>(stream.GetSize()));
}

} // namespace

bool WriteCarPhysicsDataSeeds(const std::filesystem::path& folder) {
    const CComponentCarPhysics car = MakeTestCarRecord();
    CComponentCarPhysics clamped = car;
    clamped.torqueCurve.assign(12, {200});
    clamped.maxRpm = 25000;
    clamped.gears.clear();
    clamped.mass = 0;
    CComponentCarPhysics shapeless = car;
    shapeless.wheelbase = 0.0f;
    shapeless.wheelRadius = 0.0f;
    shapeless.frontWeightShare = 1.0f;
    shapeless.tyreExponents.fill(-1.0f);
    // The inputs that once broke the tables and the gearbox: ratios whose float product is -inf x 0, and a
    // shift time of INT32_MIN.
    CComponentCarPhysics hugeRatios = car;
    hugeRatios.gears[0].ratio = -3e38f;
    hugeRatios.finalDriveRatio = 3e38f;
    hugeRatios.transmissionRatio = 0.0f;
    CComponentCarPhysics negativeShift = car;
    negativeShift.shiftTime = INT32_MIN;
    const std::string whole = CarRecordBytes(car);
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"car.bin", whole},
        {"clamped.bin", CarRecordBytes(clamped)},
        {"shapeless.bin", CarRecordBytes(shapeless)},
        {"huge-ratios.bin", CarRecordBytes(hugeRatios)},
        {"shift-time-int-min.bin", CarRecordBytes(negativeShift)},
        {"cut.bin", whole.substr(0, whole.size() / 2)},
        {"empty.bin", std::string()},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
