// Seeds of the purchase answers: validation answers of every member kind, delivery confirmations, a
// receipt and kept transactions, and an answer nested deeper than the JSON reader goes.
#include <filesystem>
#include <fstream>
#include <string>

bool WriteTransactionAnswersSeeds(const std::filesystem::path& folder) {
    const std::string nested = std::string(1001, '[') + std::string(1001, ']');
    const std::string seeds[] = {
        R"({"code":0,"id":"pack.small","amount":500,"virtual_cash_type":"credit","validation_type":"consumable"})",
        R"({"code":0,"rate":1.5,"list":[1],"flag":true,"none":null,"big":3000000000})",
        R"({"code":2})",
        R"({"code":-1,"code_str":"refused"})",
        R"({})",
        R"([1])",
        "x",
        "product=pack.small\ntransaction=7\ntime=1700000000\nsignature=00ff",
        "next 3\ntransaction 1 1 0 1 7061636b 2d\ntransaction 2 2 2 1 7061636b -\n",
        nested,
    };
    int index = 0;
    for (const std::string& seed : seeds) {
        std::ofstream file(folder / ("seed" + std::to_string(index++) + ".txt"), std::ios::binary);
        file << seed;
        if (!file) {
            return false;
        }
    }
    return true;
}
