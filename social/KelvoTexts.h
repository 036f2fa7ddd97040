#pragma once

// The social views' localized texts: 28 rows, one text per language in the order EN, FR, DE, IT, SP,
// JP, KR, CN, BR, RU (language index 0 to 9).
constexpr int kKelvoTextRows = 28;
constexpr int kKelvoLanguages = 10;
constexpr int kKelvoTextRowSlots = 12;

// Rows the main controller shows.
enum KelvoTextRow {
    kKelvoTextLanguageCode = 0,
    kKelvoTextNoConnection = 1,
    kKelvoTextOk = 2,
    kKelvoTextTitle = 3,
    kKelvoTextEdit = 4,
    kKelvoTextHome = 5,
    kKelvoTextInbox = 6,
    kKelvoTextFriends = 7,
    kKelvoTextGames = 8,
};

// The text of the row in the language; "" outside the table.
const char* KelvoText(int row, int language);
