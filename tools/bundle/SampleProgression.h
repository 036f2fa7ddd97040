#pragma once

class CObjectLibraryWriter;

// The multiplayer progression tables of the sample "gol.bin": experience gains, a small armory (three
// primary and two secondary weapons, add-ons, perks, items, kill signatures, killchains, presets), five
// levels with their ranks and the loadout rules, each under the template start-up asks for.
void AddSampleProgressionTemplates(CObjectLibraryWriter& library);
