#pragma once

#include "Objects/Records/CComponentBase.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <array>
#include <string>

namespace tools {

// The sample level's hackable terminal: a box of the crate's model standing against the soldier's yard's wall, left
// of the start and a little ahead of it, with an upright use volume reaching back to the start's line. The player
// walking left from the start stops at the wall inside the use volume, and the use button opens the hacking
// minigame on kSampleBoardFile. Its script prints kSampleTerminalHackedLine when the packet reaches the exit and
// kSampleHackFailedLine when it is lost or the game is quit.
constexpr int kSampleTerminalTemplate = 5130;
constexpr int kSampleTerminalId = 450;
constexpr const char* kSampleBoardFile = "sample_board.txt";
constexpr const char* kSampleTerminalHackedLine = "sample: terminal hacked";
constexpr const char* kSampleHackFailedLine = "sample: hack failed";
// Its centre against the start (x right, y ahead, z up).
constexpr float kSampleTerminalRight = -1.4f;
constexpr float kSampleTerminalAhead = 0.9f;

CObjectLibraryWriter::STemplate SampleTerminalTemplate();
CComponentBase SampleTerminalPlacement();

// The board: the start 'D' on the left of row kSampleBoardRow sends the packet right along the row to the corner
// at kSampleBoardCorner. Unturned ('3', bottom and left) it leads down into row kSampleBeamRow, lit by the beam
// source at its left end; turned once by a tap ('2', top and left) it leads up to the exit in row 0.
constexpr int kSampleBoardRow = 2;
constexpr int kSampleBoardCorner = 7;
constexpr int kSampleBeamRow = 3;
const std::array<std::string, 6>& SampleBoardRows();

} // namespace tools
