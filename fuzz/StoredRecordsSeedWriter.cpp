// Writes the seed corpora of the stored-record fuzz targets (player card, match record, profile): a
// few well-formed records of each and some damaged ones.
#include "WriteSeed.h"

#include <string>

bool WritePlayerCardSeeds(const std::filesystem::path& folder) {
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
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"full", "77|TFT|TT|FTTT|||||2^1#0#0#1#0#0#0#0#0#0^3#1#2#2#0#0#1#1#2#1^1^2^1|0^1^2^3^4^5^6^7^8|FT|"
                 "2^573785105^65535^1"},
        {"empty", "0|||||||||||"},
        {"huge-counts", "1|T|T||||||1000000|9^9|TTTTTTTTTTTTTTTTTTTTTTT|2000000000^1"},
        {"bad-selection", "5|||||||||1^1#0#0#1#0#0#0#0#0#0^7^-1^9|||"},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
