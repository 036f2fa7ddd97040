#include "HUD/TextCharacters.h"

#include "Game/CGame.h"
#include "Game/GameLanguages.h"

namespace {

constexpr uint32_t kReplacementCharacter = 0xFFFD;

} // namespace

uint32_t DecodeUtf8Char(const char* text, int& position, int /*language*/) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text) + position;
    const uint8_t lead = bytes[0];
    int length = 0;
    uint32_t code = 0;
    if (lead < 0x80) {
        position += 1;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07u;
    } else {
        position += 1;
        return kReplacementCharacter;
    }
    for (int k = 1; k < length; ++k) {
        if (bytes[k] == 0) {
            // Never past the terminator.
            position += k;
            return kReplacementCharacter;
        }
        code = (code << 6) | (bytes[k] & 0x3Fu);
    }
    position += length;
    return code;
}

uint32_t FoldFrenchCapital(uint32_t code) {
    const CGame* game = GetGameIfCreated();
    if (game == nullptr || game->GetLanguage() != kLanguageFrench) {
        return code;
    }
    switch (code) {
    case 0xC0:
    case 0xC1:
    case 0xC3:
    case 0xC4:
        return 'A';
    case 0xC7:
        return 'C';
    case 0xC8:
    case 0xC9:
    case 0xCA:
        return 'E';
    case 0xCC:
    case 0xCD:
        return 'I';
    case 0xD3:
    case 0xD4:
    case 0xD5:
    case 0xD6:
        return 'O';
    case 0xDA:
    case 0xDB:
    case 0xDC:
        return 'U';
    default:
        return code;
    }
}
