// Writes the seed corpora of the stored-record fuzz targets (player card, match record, profile): a
// few well-formed records of each and some damaged ones; and multiplayer profile payloads.
#include "WriteSeed.h"

#include "tools/data/MpProfileWriter.h"

#include <string>

// Four independent functions each build a list of named seeds and pass it to WriteSeeds. The first
// three spell their records out as text, with | between fields and ^ inside lists, while the last
// gets binary payloads from MpProfilePayload and cuts some short. The name huge-counts occurs in
// two of the lists, so each corpus needs its own folder.
bool WritePlayerCardSeeds(const std::filesystem::path& folder) {
    // In many-items 300 carets make a list of 301 empty items, where the fresh card has five.
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"fresh", "0|0|0|0|0|0^0^0^0^0|0^0^0^0^0^0^0^0|0^0^0|0^0^0^0^0^0^0^0^0^0^0^0^0^0^0^0"},
        {"played", "28000000|28000100|5400|12|3|4^0^7^1^0|2^3^0^0^1^6^0^0|30^2^9|0^1^0^4^0^0^0^0^0^0^0^0^0^2^0^0"},
        {"short-lists", "1|2|3|4|5|1^2||7||"},
        {"many-items", "1|2|3|4|5|" + std::string(300, '^') + "|1^2^3^4^5^6^7^8^9^10"},
        {"huge-numbers", "99999999999|-99999999999|2147483647|2147483647|2147483647|2147483647"},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}

bool WriteMatchRecordSeeds(const std::filesystem::path& folder) {
    // The players of mode7 have eight items each instead of six, and the 200 bars of many-players
    // add 200 empty fields.
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"team", "3|1|10|50|1|40|900|al|1|3|4|2|5|6|7|8|9|12|8|al^2^7^30^4^1|bo^1^5^10^2^0"},
        {"solo", "0|0|5|20|0|10|50|cy|0|0|0|0|0|0|0|0|0|cy^0^0^3^1^0"},
        {"mode7", "2|7|0|0|1|0|0|dee|1|1|1|1|1|1|1|1|1|dee^1^2^3^4^5^6^7|eve^300^2^3^4^5^6^7"},
        {"missing", "4|1"},
        {"many-players", "0|0|0|0|0|0|0|x|1|1|1|1|1|1|1|1|1" + std::string(200, '|')},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}

bool WriteProfileRecordSeeds(const std::filesystem::path& folder) {
    // The huge counts stand with no such number of entries behind them; bad-selection ends its
    // list with 7, -1 and 9 where the full record has 1, 2 and 1.
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"full", "77|TFT|TT|FTTT|||||2^1#0#0#1#0#0#0#0#0#0^3#1#2#2#0#0#1#1#2#1^1^2^1|0^1^2^3^4^5^6^7^8|FT|"
                 "2^573785105^65535^1"},
        {"empty", "0|||||||||||"},
        {"huge-counts", "1|T|T||||||1000000|9^9|TTTTTTTTTTTTTTTTTTTTTTT|2000000000^1"},
        {"bad-selection", "5|||||||||1^1#0#0#1#0#0#0#0#0#0^7^-1^9|||"},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}

bool WriteMpProfileSeeds(const std::filesystem::path& folder) {
    using tools::MpProfileContent;
    using tools::MpProfilePayload;
    // Sets flag 0 and then one in each step of every, which must not be 0 or the loop would not
    // end: rows(17, 3) sets 0, 3, 6, 9, 12 and 15.
    const auto rows = [](size_t count, size_t every) {
        std::vector<bool> flags(count);
        for (size_t k = 0; k < count; k += every) {
            flags[k] = true;
        }
        return flags;
    };
    // The flag count equals the sum of the eight counts, here 3 + 10 + 2 = 15; huge-counts breaks
    // this rule with four flags.
    const std::string tenItems = MpProfilePayload({{3, 0, 0, 0, 10, 0, 0, 2}, 120, 700, rows(15, 2)});
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"ten-items", tenItems},
        {"twelve-items", MpProfilePayload({{3, 0, 0, 0, 12, 0, 0, 2}, 5, 9000, rows(17, 3)})},
        {"eight-rows", MpProfilePayload({{2, 1, 0, 3, 0, 1, 1, 0}, 1234, 70000, rows(8, 1)})},
        {"cut-bits", tenItems.substr(0, tenItems.size() - 1)},
        {"cut-header", tenItems.substr(0, 17)},
        {"huge-counts", MpProfilePayload({{2147483647, -1, 0, 0, 1000000, 0, 0, 0}, 1, 1, rows(4, 1)})},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
