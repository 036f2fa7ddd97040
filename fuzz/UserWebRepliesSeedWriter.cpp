// Writes the seeds of the friend list, user reply and news-feed fuzz targets: the replies the service
// sends, and the hostile ones the readers must bound.
#include "WriteSeed.h"

#include <string>

// Builds named reply texts for three readers and returns what WriteSeeds reports for each set.
// Friend replies separate fields with | and the parts of a record with ^. Well-formed texts sit
// beside ones with a wrong count, overlong parts or a missing end.
bool WriteFriendListSeeds(const std::filesystem::path& folder) {
    // Twelve parts; the short reply announces two records but holds only this one.
    const std::string friendRecord = "11^al^t3^1.5,2,3^4^1^t7^8^fr^s10^s11^12";
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"two.txt", "0|2|0|" + friendRecord + "|12^cy^^^^3|"},
        {"none.txt", "0|0|0|"},
        {"short.txt", "0|2|0|" + friendRecord + "|"},
        {"huge-count.txt", "0|1000000|0|1^x^^^^1|"},
        {"long-record.txt", "0|1|0|" + std::string(2000, 'n') + "^" + std::string(600, 'm') + "|"},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}

// The selector is a separate literal where the text could extend it: a hex escape takes all hex
// digits that follow, so \x07 joined to d|av1 would read as \x07d.
bool WriteUserReplySeeds(const std::filesystem::path& folder) {
    // The first byte picks the function: 7 is 70, 8 is 81, 15 is 101, 20 is 217, 10 is 88, 2 is 63.
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"own-user.txt", "\x07"
                         "d|av1|t|Captain|url|http://pic/1|"},
        {"other-user.txt", "\x07"
                           "n|someone|d|av2|t|Major|url|http://pic/2|"},
        {"profile.txt", "\x08"
                        "n|al|a|x|b|y|c|" +
                            std::string(10000, 'v') + "|d|1|e|e|f|f|g|g|h|8|i|i|j|j|k|1|l|l|m|13|n|14|"},
        {"avatar.txt", "\x0f"
                       "iVBORw0KGgo=|"},
        {"game-code.txt", "\x14"
                          "zz|prx|41|cd|ABCDEFGHIJ|"},
        {"feed.txt", "\x0a<rss><channel><title>C</title><item><id>1</id></item></channel></rss>"},
        {"pairs.txt", "\x02n|al|a^b^3|c^d^4|"},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}

// No selector byte here, the text starts at once. Covered are an empty item and channel, another
// root than rss, and a title left open.
bool WriteRssFeedSeeds(const std::filesystem::path& folder) {
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"two-channels.txt", "<?xml version=\"1.0\"?><rss><channel><title>A</title><item><id>1</id><width>64</width>"
                             "</item><item><title>T</title></item><item/></channel><channel/></rss>"},
        {"no-rss.txt", "<feed><channel/></feed>"},
        {"not-xml.txt", "not xml at all"},
        {"cut.txt", "<rss><channel><title>x"},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
