// Seeds of the auto-login answer: a login, a kept one, two and four parts, an overlong answer.
#include <filesystem>
#include <fstream>
#include <string>

bool WriteAutoLoginAnswerSeeds(const std::filesystem::path& folder) {
    const struct {
        const char* name;
        std::string text;
    } seeds[] = {
        {"login", "bob pw 1"},        {"not_kept", "bob pw 0"}, {"two_parts", "bob pw"},
        {"four_parts", "bob pw 1 x"}, {"empty_part", "bob  1"}, {"overlong", std::string(300, 'a') + " pw 1"},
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
