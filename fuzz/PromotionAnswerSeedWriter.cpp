// Seeds of the promotions answer: two records, wrong member types, a cut answer, more records than the
// cap, text that is not JSON, and records nested deeper than the JSON reader goes.
#include <filesystem>
#include <fstream>
#include <string>

bool WritePromotionAnswerSeeds(const std::filesystem::path& folder) {
    std::string many = R"({"promo_tags":[)";
    for (int i = 0; i < 12; ++i) {
        many += (i == 0 ? "" : ",") + std::string(R"({"promo_id":)") + std::to_string(i) + "}";
    }
    many += "]}";
    const struct {
        const char* name;
        std::string text;
    } seeds[] = {
        {"two", R"({"promo_tags":[{"promo_id":12,"promo_start":"a","promo_end":"b","reduction_percentage":30,)"
                R"("items_list":["x","y"],"promo_descriptions":{"en":"Sale","fr":""}},{"promo_id":13}]})"},
        {"wrong_types", R"({"promo_tags":[1,{"promo_id":-1,"items_list":{"a":1},"promo_descriptions":[""]}]})"},
        {"cut", R"({"promo_tags":[{"promo_id":12,"items_list":["x")"},
        {"many", many},
        {"not_json", "<html>busy</html>"},
        {"nested_arrays", R"({"promo_tags":)" + std::string(1000, '[') + std::string(1000, ']') + "}"},
    };
    for (const auto& seed : seeds) {
        std::ofstream file(folder / seed.name, std::ios::binary);
        file << seed.text;
        if (!file) {
            return false;
        }
    }
    return true;
}
