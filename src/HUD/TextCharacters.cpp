/*
 * Decodes single UTF-8 characters and maps accented capitals to plain ones for French text. The
 * caller owns the byte position and passes it again for the next character. The language is looked
 * up at each call, so a language change takes effect at once.
 */
#include "HUD/TextCharacters.h"

#include "Game/CGame.h"
#include "Game/GameLanguages.h"

#include "vantor/core/iterateUTF8String.h"

namespace {

constexpr uint32_t kReplacementCharacter = 0xFFFD;

} // namespace

uint32_t DecodeUtf8Char(const char* text, int& position, int /*language*/) {
    const char* cursor = text + position;
    const auto lead = static_cast<uint8_t>(*cursor);
    // The engine's decoder moves by the lead byte and stops at a terminator inside a sequence.
    const uint32_t code = vantor::core::iterateUTF8String(cursor);
    const auto moved = static_cast<int>(cursor - (text + position));
    position += moved;
    const bool strayLead = (lead & 0xC0) == 0x80 || lead >= 0xF8;
    // The lead byte tells how many bytes the character needs. If 0xC3 is followed by the
    // terminator, the decoder moves 1 of 2 bytes and the result is the replacement character.
    const int length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
    return strayLead || moved < length ? kReplacementCharacter : code;
}

int32_t CurrentTextLanguage() {
    const CGame* game = GetGameIfCreated();
    return game != nullptr ? game->GetLanguage() : 0;
}

uint32_t FoldFrenchCapital(uint32_t code) {
    if (CurrentTextLanguage() != kLanguageFrench) {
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
