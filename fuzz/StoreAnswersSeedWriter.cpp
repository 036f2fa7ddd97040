// Seeds of the store's answer parsers: catalogue answers of every member kind and configuration answers,
// and a catalogue whose items nest deeper than the JSON reader goes.
#include <filesystem>
#include <fstream>
#include <string>

bool WriteStoreAnswersSeeds(const std::filesystem::path& folder) {
    const std::string seeds[] = {
        R"({"code":3,"items":[{"id":"a","amount":100},{"id":"b","amount":100.0},{"id":"c","flag":true}]})",
        R"({"code":1,"items":[{"id":"p","price_promo":{"USD":4.99,"EUR":4},"list":[1],"big":3000000000}]})",
        R"({"code":-2})",
        R"({"code":2147483647,"items":[{"id":"a"},7,"x",null]})",
        R"({"apple_iap":"https://shop.example/partners/igcontents/"})",
        R"({"apple_iap":"http://shop.example/partners/igcontents/"})",
        R"({"code":1,"items":)" + std::string(1000, '[') + std::string(1000, ']') + "}",
    };
    int index = 0;
    for (const std::string& seed : seeds) {
        std::ofstream file(folder / ("seed" + std::to_string(index++) + ".json"), std::ios::binary);
        file << seed;
        if (!file) {
            return false;
        }
    }
    return true;
}
