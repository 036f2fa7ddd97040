/*
 * Fills one vehicle record for the sample jeep from fixed tuning numbers and the model's own
 * constants, so the chassis box and the wheel nodes follow the model when those constants change.
 * Each call builds a fresh record and returns it by value.
 */
#include "tools/objects/SampleJeepRecord.h"

#include "tools/bdae/SampleJeep.h"

CComponentVehicleCar SampleJeepData() {
    CComponentVehicleCar data;
    data.mass = 800.0f;
    data.maxForce = 1200.0f;
    data.brakeForce = 100.0f;
    data.maxSpeed = 15.0f;
    data.overLimitForceFactor = 0.5f;
    data.overLimitBrakeFactor = 2.0f;
    // 0.5 rad is about 28.6 degrees, so at 90 degrees a second full lock is about 0.32 s from
    // straight ahead.
    data.maxSteering = 0.5f;
    data.steeringRate = 90.0f;
    data.boxSizeX = 2.0f * tools::kSampleJeepHalfWidth;
    data.boxSizeY = 2.0f * tools::kSampleJeepHalfLength;
    data.boxSizeZ = tools::kSampleJeepBodyHeight;
    data.boxBottom = tools::kSampleJeepBodyBottom;
    data.frontFrictionSlip = 10.5f;
    data.rearFrictionSlip = 10.5f;
    data.playerAccelerationRate = 0.002f;
    data.playerBrakeRate = 0.003f;
    data.playerDragFactor = 0.01f;
    data.playerSteeringScale = 0.9f;
    data.gunTemplateId = -1;
    data.gunnerModelTemplateId = -1;
    data.driverModelTemplateId = -1;
    data.placeEffectIndex = -1;
    for (size_t i = 0; i < tools::kSampleJeepWheelNodes.size(); ++i) {
        CContainerWheel wheel;
        wheel.templateId = kSampleJeepWheelTemplate;
        // The first two node names count as the front wheels, so the order of
        // kSampleJeepWheelNodes matters.
        wheel.front = i < 2;
        wheel.nodeName = tools::kSampleJeepWheelNodes[i];
        wheel.radius = 0.4f;
        wheel.width = 0.3f;
        wheel.rollInfluence = 0.1f;
        wheel.suspensionStiffness = 20.0f;
        wheel.dampingRelaxation = 6.0f;
        wheel.dampingCompression = 6.0f;
        wheel.suspensionRestLength = 0.6f;
        data.wheels.push_back(wheel);
    }
    return data;
}
