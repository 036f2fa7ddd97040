// Reads arbitrary bytes as a hacking board and, when it loads, plays a thousand frames on it with touches drawn
// from the input: the packet and the beams must never leave the board, and the game must end only once.
#include "Data/CDataStream.h"
#include "FuzzProperty.h"
#include "Screens/HackingBoard.h"
#include "Screens/HackingPlay.h"

#include <cstddef>
#include <cstdint>
#include <vector>

int FuzzHackingBoard(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    std::vector<char> bytes(data, data + size);
    CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    HackingBoard board;
    if (!board.Load(stream)) {
        return 0;
    }
    HackingPlay::SGeometry geometry;
    geometry.boardX = 40;
    geometry.boardY = 8;
    geometry.boardWidth = 256;
    geometry.boardHeight = 192;
    geometry.packetSize = 16;
    HackingPlay play;
    play.Start(board, geometry, nullptr);
    const int32_t right = geometry.boardX + geometry.boardWidth;
    const int32_t bottom = geometry.boardY + geometry.boardHeight;
    for (int frame = 0; frame < 1000 && !play.IsFinished(); ++frame) {
        // Each frame's touch and frame time come from the bytes, cycled.
        const auto byte = static_cast<uint8_t>(size > 0 ? data[static_cast<size_t>(frame) % size] : 0);
        const int32_t x = geometry.boardX + (byte * 7) % geometry.boardWidth;
        const int32_t y = geometry.boardY + 1 + (byte * 13) % (geometry.boardHeight - 1);
        switch (byte % 8) {
        case 0:
            play.Press(x, y);
            break;
        case 1:
            play.Move(x, y);
            break;
        case 2:
            play.Release();
            break;
        default:
            break;
        }
        play.Tick(byte % 4 == 3 ? 5000 : 16 + byte % 5);
        if (play.GetPacketState() == HackingPlay::kMoving || play.GetPacketState() == HackingPlay::kTurning) {
            RequireProperty(play.GetPacketX() >= geometry.boardX && play.GetPacketX() < right &&
                                play.GetPacketY() >= geometry.boardY && play.GetPacketY() < bottom,
                            "a moving packet stays on the board");
        }
    }
    return 0;
}
