#include "tools/level/SampleJeepTemplates.h"

#include "Objects/Records/CComponentBuiltinBox.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentInteractive.h"
#include "Objects/Records/CComponentInteractive_Global.h"
#include "Objects/Records/CComponentMesh.h"
#include "Objects/Records/CComponentTargetable.h"
#include "tools/bdae/SampleJeep.h"
#include "tools/level/SampleLevel.h"
#include "tools/objects/SampleJeepRecord.h"

namespace tools {

namespace {
// The use volume: upright beside the jeep's right side (its door, which faces the start), as long as the jeep's cab.
constexpr float kDoorOffset = kSampleJeepHalfWidth + 0.4f;
constexpr float kDoorRadius = 0.6f;
constexpr float kDoorLength = 1.5f;
// The hook gives the player this long to step into the use volume after entering the trigger.
constexpr int kDoorWaitMs = 500;
} // namespace

CObjectLibraryWriter::STemplate SampleJeepTemplate() {
    CObjectLibraryWriter::STemplate jeep;
    jeep.id = kSampleJeepTemplate;
    jeep.name = "jeep";
    CComponentMesh mesh;
    mesh.fileName = kSampleJeepModel;
    CComponentInteractive interactive;
    interactive.enabledAtStart = true;
    interactive.repeatable = true;
    CComponentInteractive_Global door;
    CContainerCapsule_ capsule;
    capsule.length = kDoorLength;
    capsule.radius = kDoorRadius;
    capsule.position = {kDoorOffset, 0.0f, 0.0f};
    door.capsules.push_back(capsule);
    jeep.Add(CComponentBase{}, false)
        .Add(mesh, true)
        .Add(SampleJeepData(), true)
        .Add(interactive, true)
        .Add(door, false);
    return jeep;
}

CObjectLibraryWriter::STemplate SampleDoorTriggerTemplate() {
    CObjectLibraryWriter::STemplate trigger;
    trigger.id = kSampleDoorTriggerTemplate;
    trigger.name = "door_trigger";
    CComponentBuiltinBox box;
    box.sizeX = 1.0f;
    box.sizeY = 1.8f;
    box.height = 4.0f;
    trigger.Add(CComponentTrigger{}, false).Add(box, true);
    return trigger;
}

CObjectLibraryWriter::STemplate SampleJeepWheelTemplate() {
    CObjectLibraryWriter::STemplate wheel;
    wheel.id = kSampleJeepWheelTemplate;
    wheel.name = "jeep_wheel";
    CComponentMesh mesh;
    mesh.fileName = kSampleJeepWheelModel;
    wheel.Add(CComponentBase{}, false).Add(mesh, true);
    return wheel;
}

void AddSampleJeepTemplates(CObjectLibraryWriter& library) {
    library.AddTemplate(kSampleJeepTemplate) = SampleJeepTemplate();
    library.AddTemplate(kSampleCoopJeepTemplate) = SampleCoopJeepTemplate();
    library.AddTemplate(kSampleJeepWheelTemplate) = SampleJeepWheelTemplate();
    library.AddTemplate(kSampleDoorTriggerTemplate) = SampleDoorTriggerTemplate();
}

CComponentBase SampleJeepPlacement() {
    CComponentBase base;
    base.id = kSampleJeepId;
    base.position = {kSampleStartX + kSampleJeepRight, kSampleJeepAhead, kSampleFloorZ + kSampleJeepHeight};
    base.rotation = {0.0f, 0.0f, 180.0f};
    return base;
}

CComponentTrigger SampleDoorTrigger() {
    CComponentTrigger trigger;
    trigger.id = kSampleDoorTriggerId;
    // Between the start's line and the jeep's side, level with its door.
    trigger.position = {kSampleStartX + kSampleJeepRight - kDoorOffset - 0.4f, kSampleJeepAhead, kSampleFloorZ - 2.0f};
    trigger.activatorKind = 1;
    trigger.mask = 0x2;
    const std::string jeep = std::to_string(kSampleJeepId);
    const std::string distanceSq = std::to_string(static_cast<int>(kSampleJeepMoveDistance * kSampleJeepMoveDistance));
    trigger.script =
        (std::string("function Obj") + std::to_string(kSampleDoorTriggerId) + "_OnEnter(id)\n" + "  Wait(" +
         std::to_string(kDoorWaitMs) + ")\n  Vehicle_Activate(0)\n" + "  local x0, y0 = Object_GetPosition(" + jeep +
         ")\n  while true do\n" + "    local x, y = Object_GetPosition(" + jeep + ")\n" +
         "    if (x - x0) * (x - x0) + (y - y0) * (y - y0) >= " + distanceSq + " then\n" + "      print(\"" +
         kSampleJeepMovedLine + "\")\n      return\n    end\n    Wait(100)\n" + "  end\nend\n")
            .c_str();
    return trigger;
}

CComponentTrigger SampleCoopDoorTrigger() {
    CComponentTrigger trigger = SampleDoorTrigger();
    // DOOR_X, DOOR_Y: the door's middle, where the player stands at the jeep's side; within half a unit of it the
    // player is in the use volume. Once the host's player is at the wheel, the host's hook waits for the jeep to have
    // gone WRECK_DISTANCE and then destroys it.
    std::string script = R"(local seated = false
local function WreckOnceDriven()
  local x0, y0 = Object_GetPosition(JEEP)
  while true do
    local x, y = Object_GetPosition(JEEP)
    if (x - x0) * (x - x0) + (y - y0) * (y - y0) >= WRECK_DISTANCE_SQ then
      print("WRECKED_LINE")
      GiveDamage(JEEP, WRECK_DAMAGE, false)
      return
    end
    Wait(100)
  end
end
function ObjDOOR_OnEnter(id)
  local seat = 1
  if IsServer() then seat = 0 end
  for i = 1, POLLS do
    if seated then return end
    local x, y = GetPlayerPositionFromCameraPosition()
    if x ~= nil and (x - DOOR_X) * (x - DOOR_X) + (y - DOOR_Y) * (y - DOOR_Y) < 0.25 then
      seated = true
      Vehicle_Activate(seat)
      if seat == 0 then WreckOnceDriven() end
      return
    end
    Wait(100)
  end
end
)";
    const auto replace = [&script](const std::string& name, const std::string& value) {
        for (size_t at = script.find(name); at != std::string::npos; at = script.find(name, at + value.size())) {
            script.replace(at, name.size(), value);
        }
    };
    replace("WRECK_DISTANCE_SQ", std::to_string(static_cast<int>(kSampleCoopWreckDistance * kSampleCoopWreckDistance)));
    replace("WRECK_DAMAGE", std::to_string(static_cast<int>(kSampleJeepHealth * 10.0f)));
    replace("WRECKED_LINE", kSampleCoopJeepWreckedLine);
    replace("JEEP", std::to_string(kSampleJeepId));
    replace("DOOR_X", std::to_string(kSampleStartX + kSampleJeepRight - kDoorOffset));
    replace("DOOR_Y", std::to_string(kSampleJeepAhead));
    replace("DOOR", std::to_string(kSampleDoorTriggerId));
    replace("POLLS", std::to_string(kSampleCoopDoorWaitMs / 100));
    trigger.script = script.c_str();
    return trigger;
}

CObjectLibraryWriter::STemplate SampleCoopJeepTemplate() {
    CObjectLibraryWriter::STemplate jeep = SampleJeepTemplate();
    jeep.id = kSampleCoopJeepTemplate;
    jeep.name = "jeep_coop";
    CComponentHealth health;
    health.maxHealth = kSampleJeepHealth;
    // Targetable, a match names it on the wire (a networked object), so that its damage and its death reach
    // every device: one body around the cab.
    CComponentTargetable targetable;
    targetable.activeAtStart = true;
    targetable.playerCanDamage = true;
    CContainerCapsule__ body;
    body.height = 1.0f;
    body.radius = kSampleJeepHalfWidth;
    body.offset = {0.0f, 0.0f, 0.5f};
    targetable.capsules = {body};
    jeep.Add(health, true).Add(targetable, true);
    return jeep;
}

} // namespace tools
