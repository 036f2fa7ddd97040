// Reads arbitrary bytes as a car's data record (component type 94) through the component-data reader, even one
// cut short, and derives the car's tables from it: none may hold a value that is not a number, every table has
// the size its gears give it, and the engine and gearbox, run over the whole speed range, read no entry past a
// table.
#include "Data/CDataStream.h"
#include "FuzzProperty.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "Physics/CCarDriveModel.h"
#include "Physics/CCarPhysicsTables.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

bool NoneIsNaN(const std::vector<float>& values) {
    for (const float value : values) {
        if (std::isnan(value)) {
            return false;
        }
    }
    return true;
}

} // namespace

int FuzzCarPhysicsData(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 12)) {
        return 0;
    }
    static const bool registered = [] {
        RegisterComponentRecords();
        return true;
    }();
    (void)registered;

    std::vector<char> bytes(data, data + size);
    CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    const std::unique_ptr<IComponentData> read(CreateComponentData(CComponentCarPhysics::kTypeId, stream));
    RequireProperty(read != nullptr, "the car's record is declared");
    RequireProperty(stream.GetPosition() <= stream.GetSize(), "position inside the data");
    const CCarPhysicsTables tables(*ComponentDataCast<CComponentCarPhysics>(read.get()));

    const int32_t gears = tables.GetGearCount();
    RequireProperty(gears >= 1 && static_cast<int32_t>(tables.GetData().gears.size()) == gears, "a gear at least");
    RequireProperty(tables.totalRatio.size() == static_cast<size_t>(gears) + 1 &&
                        tables.rpmPerMetrePerSecond.size() == static_cast<size_t>(gears) + 1,
                    "a ratio for reverse and every gear");
    RequireProperty(tables.downshiftRpmA.size() == static_cast<size_t>(gears) - 1 &&
                        tables.downshiftRpmB.size() == static_cast<size_t>(gears) - 1,
                    "a threshold for every gear above the first");
    RequireProperty(!tables.GetData().torqueCurve.empty() && tables.GetData().torqueCurve.size() <= 10,
                    "one to ten torque points");
    RequireProperty(tables.GetData().maxRpm <= CCarPhysicsTables::kHighestMaxRpm, "the engine's top speed");
    std::vector<float> values = tables.totalRatio;
    values.insert(values.end(), tables.rpmPerMetrePerSecond.begin(), tables.rpmPerMetrePerSecond.end());
    for (const auto& row : tables.tyreCurve) {
        values.insert(values.end(), row.begin(), row.end());
    }
    values.insert(values.end(), tables.staticWheelLoad.begin(), tables.staticWheelLoad.end());
    values.insert(values.end(),
                  {tables.maxSteeringAngle, tables.frontAxleLoad, tables.rearAxleLoad, tables.frontAxleDistance,
                   tables.rearAxleDistance, tables.inverseWheelbase, tables.yawInertia, tables.wheelInertia});
    RequireProperty(NoneIsNaN(values), "no table value that is not a number");

    // The engine at every speed it can reach, in every gear, with the gearbox deciding.
    CCarDriveModel drive(tables);
    drive.Reset();
    SCarDriveState& s = drive.GetState();
    for (const float speed : {0.0f, 1.0f, 15.0f, 60.0f, 1e6f, -20.0f}) {
        drive.SetSpeed(speed);
        RequireProperty(s.gear >= 1 && s.gear <= gears, "a gear of the table");
        s.driveFlags = CCarDriveModel::kAccelerator;
        s.driveWheelSpeed = speed;
        drive.SetThrottle(100.0f);
        for (int step = 0; step < 4; ++step) {
            drive.BeginStep(33);
            drive.RunEngine();
            drive.DecideGear();
            RequireProperty(s.rpm >= CCarPhysicsTables::kTableLowestRpm && s.rpm <= CCarPhysicsTables::kHighestMaxRpm,
                            "the engine's speed within the table");
            RequireProperty(s.gear >= 0 && s.gear <= gears, "a gear of the table");
        }
    }
    return 0;
}
