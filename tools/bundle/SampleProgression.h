#pragma once

#include "Objects/IComponentData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CObjectLibraryWriter;

// One template of the sample progression data: its id, name and its one record.
struct SampleProgressionTemplate {
    int32_t templateId = 0;
    std::string name;
    std::unique_ptr<IComponentData> record;
};

// The multiplayer tables of the sample "gol.bin", each under the template start-up asks for: experience
// gains, a small armory (three primary and two secondary weapons, add-ons, perks, items, kill signatures,
// killchains, presets), five levels with their ranks, the loadout rules, the radar settings, the announcer
// lines, the weapon and power manager settings, and the quick-chat phrases.
std::vector<SampleProgressionTemplate> SampleProgressionTemplates();
void AddSampleProgressionTemplates(CObjectLibraryWriter& library);
