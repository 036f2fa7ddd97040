#pragma once

#include "social/KelvoPeople.h"

#include <string>
#include <vector>

// What the social views' searchable lists share: records sorted into the alphabet's sections by the first
// letter of their name, and the records whose name holds a search text, both with case and accents ignored.

// The sections' titles: "A" to "Z", then "#".
inline std::vector<std::string> KelvoSectionAlphabet() {
    std::vector<std::string> letters;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        letters.emplace_back(1, letter);
    }
    letters.emplace_back("#");
    return letters;
}

// The records by section: one section per alphabet entry, the last ("#") for names that begin with none of
// the letters before it. With everyMatch a record goes under every letter its name begins with (the contact
// picker's rule), else under the first only.
template <class Record, class NameOf>
std::vector<std::vector<Record>> KelvoLetterSections(const std::vector<std::string>& alphabet,
                                                     const std::vector<Record>& records, NameOf nameOf,
                                                     bool everyMatch) {
    std::vector<std::vector<Record>> sections(alphabet.size());
    if (alphabet.empty()) {
        return sections;
    }
    const size_t letters = alphabet.size() - 1;
    std::vector<std::u16string> letterKeys;
    for (size_t letter = 0; letter < letters; ++letter) {
        letterKeys.push_back(KelvoSearchKey(alphabet[letter]));
    }
    for (const Record& record : records) {
        const std::u16string key = KelvoSearchKey(nameOf(record));
        bool placed = false;
        for (size_t letter = 0; letter < letters && (everyMatch || !placed); ++letter) {
            if (KelvoKeyBeginsWith(key, letterKeys[letter])) {
                sections[letter].push_back(record);
                placed = true;
            }
        }
        if (!placed) {
            sections[letters].push_back(record);
        }
    }
    return sections;
}

// The records whose name holds the text anywhere, in the list's order.
template <class Record, class NameOf>
std::vector<Record> KelvoRecordsMatching(const std::vector<Record>& records, const std::string& text, NameOf nameOf) {
    const std::u16string searched = KelvoSearchKey(text);
    std::vector<Record> matching;
    for (const Record& record : records) {
        if (KelvoKeyContains(KelvoSearchKey(nameOf(record)), searched)) {
            matching.push_back(record);
        }
    }
    return matching;
}
