// A 200-friend reply read by BKXPlayerUserFriend::ParseFriendList against a plain strtok_r split of the
// same text: the anchor copies the payload, cuts it at "|" and each record at "^" and converts the
// numbers with strtol and strtod, trusting its text. Ours bounds the count by the records present and
// every text by its limit. Both read the same friends (checked once before timing).
// Compare with interleaved repetitions:
//   friend_list_benchmark --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
#include "BKXPlayer/src/Online/BKXPlayerUserFriend.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vesk::bench::friend_list {
namespace {

constexpr int kFriends = 200;

std::string Payload() {
    std::string text = "0|" + std::to_string(kFriends) + "|0|";
    for (int i = 0; i < kFriends; ++i) {
        text += "id" + std::to_string(1000 + i) + "^player" + std::to_string(i) + "^note^1.5," + std::to_string(i) +
                ",3^4^" + std::to_string(i % 4) + "^text^8^fr^short^other^" + std::to_string(i) + "|";
    }
    return text;
}

struct PlainFriend {
    std::string id;
    std::string name;
    int state = 0;
};

// The anchor: every field of every record, as ParseFriendList reads them.
std::vector<PlainFriend> ReadPlain(const std::string& payload) {
    std::vector<char> copy(payload.begin(), payload.end());
    copy.push_back('\0');
    std::vector<char*> records;
    char* save = nullptr;
    for (char* field = strtok_r(copy.data(), "|", &save); field != nullptr; field = strtok_r(nullptr, "|", &save)) {
        records.push_back(field);
    }
    const long count = records.size() > 1 ? std::strtol(records[1], nullptr, 10) : 0;
    std::vector<PlainFriend> friends;
    for (long i = 0; i < count && static_cast<size_t>(i) + 3 < records.size(); ++i) {
        PlainFriend entry;
        char* inner = nullptr;
        int sub = 0;
        for (char* part = strtok_r(records[static_cast<size_t>(i) + 3], "^", &inner); part != nullptr;
             part = strtok_r(nullptr, "^", &inner), ++sub) {
            if (sub == 0) {
                entry.id = part;
            } else if (sub == 1) {
                entry.name = part;
            } else if (sub == 3) {
                benchmark::DoNotOptimize(std::strtod(part, nullptr));
            } else if (sub == 5) {
                entry.state = static_cast<int>(std::strtol(part, nullptr, 10));
            } else if (sub == 4 || sub == 7 || sub == 11) {
                benchmark::DoNotOptimize(std::strtol(part, nullptr, 10));
            }
        }
        friends.push_back(std::move(entry));
    }
    return friends;
}

bool SameWork(const std::string& payload) {
    BKXPlayerUserFriend friends;
    friends.ParseFriendList(payload);
    const std::vector<PlainFriend> plain = ReadPlain(payload);
    if (plain.size() != friends.GetFriends().size()) {
        return false;
    }
    for (size_t i = 0; i < plain.size(); ++i) {
        const BKXPlayerUserFriend::Friend& ours = friends.GetFriends()[i];
        if (ours.id != plain[i].id || ours.name != plain[i].name || ours.state != plain[i].state) {
            return false;
        }
    }
    return true;
}

void BM_FriendList_ParseFriendList(benchmark::State& state) {
    const std::string payload = Payload();
    if (!SameWork(payload)) {
        state.SkipWithError("the two sides differ");
        return;
    }
    BKXPlayerUserFriend friends;
    for (auto _ : state) {
        friends.ParseFriendList(payload);
        benchmark::DoNotOptimize(friends.GetFriends().data());
    }
}
BENCHMARK(BM_FriendList_ParseFriendList);

void BM_FriendList_StrtokSplit(benchmark::State& state) {
    const std::string payload = Payload();
    if (!SameWork(payload)) {
        state.SkipWithError("the two sides differ");
        return;
    }
    for (auto _ : state) {
        const std::vector<PlainFriend> friends = ReadPlain(payload);
        benchmark::DoNotOptimize(friends.data());
    }
}
BENCHMARK(BM_FriendList_StrtokSplit);

} // namespace
} // namespace vesk::bench::friend_list

BENCHMARK_MAIN();
