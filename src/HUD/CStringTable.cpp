#include "HUD/CStringTable.h"

#include "vantor/io/IReadFile.h"

bool CStringTable::Load(vantor::io::IReadFile& texts, vantor::io::IReadFile& /*offsets*/,
                        vantor::io::IReadFile& /*keys*/) {
    m_sources.emplace_back(texts.getFileName());
    return true;
}

bool CStringTable::LoadAlt(vantor::io::IReadFile& texts, vantor::io::IReadFile& offsets, vantor::io::IReadFile& keys) {
    Unload();
    return Load(texts, offsets, keys);
}

const char* CStringTable::GetString(int /*index*/) const {
    return "";
}
