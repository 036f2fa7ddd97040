#pragma once

class CFont;

// The fonts of the store's item texts, which follow the store's language rather than the game's: the
// game's medium font where it covers the language, else a font file of the language's script loaded once
// through the sprite manager. Null fields are not loaded.
struct StoreFontSet {
    CFont* defaultFont;
    CFont* russianFont;
    CFont* chineseFont;
    CFont* koreanFont;
    CFont* japaneseFont;
};

// Sets every field to null (the store screens call it when they make the set).
void ClearStoreFonts(StoreFontSet& fonts);
// The font for a store language code ("ja", "JA_jp"...: its first two letters, any case). Null for a null
// code, a code no row lists, or a font that cannot be loaded; the store page then uses the game's
// medium font.
CFont* GetStoreFont(StoreFontSet& fonts, const char* code);
// Unloads every loaded font of the set through the sprite manager; the fields are kept.
void ReleaseStoreFonts(StoreFontSet& fonts);
