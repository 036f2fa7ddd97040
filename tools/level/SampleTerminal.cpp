/*
 * Builds a box that opens a hacking minigame in three pieces: the template with its mesh, script
 * and use volume, the placement that gives it an id and a position, and the rows of the board.
 * Script and placement share one id, and the use volume is measured from the box's centre, where
 * the placement puts the origin.
 */
#include "tools/level/SampleTerminal.h"

#include "Objects/Records/CComponentInteractive.h"
#include "Objects/Records/CComponentInteractive_Global.h"
#include "Objects/Records/CComponentMesh.h"
#include "tools/level/SampleCrate.h"
#include "tools/level/SampleLevel.h"

namespace tools {

namespace {
// The use volume: upright, from the floor to above the player's eye, between the box and the start's line.
constexpr float kUseRadius = 0.4f;
constexpr float kUseLength = 1.5f;
constexpr float kUseBehind = 0.9f;
} // namespace

CObjectLibraryWriter::STemplate SampleTerminalTemplate() {
    CObjectLibraryWriter::STemplate terminal;
    terminal.id = kSampleTerminalTemplate;
    terminal.name = "terminal";
    CComponentMesh mesh;
    mesh.fileName = kSampleCrateModel;
    // With id 450 the script defines Obj450_OnMinigameWin and Obj450_OnMinigameLose, so the
    // placement has to carry the same id.
    const std::string id = std::to_string(kSampleTerminalId);
    CComponentInteractive interactive;
    interactive.enabledAtStart = true;
    interactive.minigame = true;
    interactive.minigameFile = kSampleBoardFile;
    interactive.script =
        ("function Obj" + id + "_OnMinigameWin()\n  print(\"" + kSampleTerminalHackedLine + "\")\nend\nfunction Obj" +
         id + "_OnMinigameLose()\n  print(\"" + kSampleHackFailedLine + "\")\nend\n")
            .c_str();
    CComponentInteractive_Global use;
    CContainerCapsule_ capsule;
    capsule.length = kUseLength;
    capsule.radius = kUseRadius;
    // The origin is half a crate above the floor, so taking that half off leaves the capsule's
    // middle 0.75 above the floor. The 0.9 back cancels the placement's 0.9 ahead, which puts the
    // volume at y = 0.
    capsule.position = {0.0f, -kUseBehind, kUseLength * 0.5f - kSampleCrateSize * 0.5f};
    use.capsules.push_back(capsule);
    terminal.Add(CComponentBase{}, false).Add(mesh, true).Add(interactive, true).Add(use, false);
    return terminal;
}

CComponentBase SampleTerminalPlacement() {
    CComponentBase base;
    base.id = kSampleTerminalId;
    base.position = {kSampleStartX + kSampleTerminalRight, kSampleTerminalAhead,
                     kSampleFloorZ + kSampleCrateSize * 0.5f};
    return base;
}

const std::array<std::string, 6>& SampleBoardRows() {
    // Two characters make a square: the corner in column 7 of row 2 is characters 14 and 15, "A3".
    static const std::array<std::string, 6> rows = {
        "B0B0B0B0B0B0B0E0", "B0B0B0B0B0B0B000", "D0000000000000A3", "C000000000000000", "", "",
    };
    return rows;
}

} // namespace tools
