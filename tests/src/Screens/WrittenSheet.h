#pragma once

#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"

#include "tools/bsprite/SpriteSheetWriter.h"

#include "vantor/io/CMemoryReadFile.h"

#include <memory>
#include <string>

// Writes the sheet, loads it from memory and hands it to the sprite cache under the name, as the screens find
// their sheets there; false when the written bytes do not load.
inline bool AdoptWrittenSheet(CSpriteManager& sprites, const char* name, const tools::SpriteSheet& source) {
    const std::string bytes = tools::WriteSpriteSheet(source);
    auto sheet = std::make_unique<CSprite>();
    vantor::Ptr<vantor::io::IReadFile> file =
        vantor::io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), "memory", false);
    if (!sheet->Load(file.get())) {
        return false;
    }
    sprites.AdoptSprite(name, std::move(sheet));
    return true;
}
