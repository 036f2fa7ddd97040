#pragma once

#include <cstdint>

// The languages of the game, by index: 0 English, 1 French, 2 German, 3 Spanish, 4 Italian,
// 5 Japanese, 6 Korean, 7 Chinese, 8 Portuguese, 9 Russian; 255 while none is chosen.
inline constexpr int32_t kLanguageCount = 10;
inline constexpr int32_t kLanguageFrench = 1;
inline constexpr int32_t kLanguageJapanese = 5;
inline constexpr int32_t kLanguageKorean = 6;
inline constexpr int32_t kLanguageChinese = 7;
inline constexpr int32_t kLanguageRussian = 9;

// The code of the text-table files ("EN", "FR", "DE", "SP", "IT", "JP", "KR", "CH", "BR", "RU");
// "unknown" for any other index.
const char* GetLanguageTextCode(int32_t language);

// The language of the device's preferred language code: "en", "de", "fr", "it" and "es" compared as
// whole codes, then "ja", "ko", "zh", "pt" and "ru" by their first two characters; English for anything
// else (so "de-DE" gives English and "pt-BR" Portuguese).
int32_t LanguageFromDeviceCode(const char* code);
