// A 21-field match record (a team match of two players) written and read back through match_record
// against the plain alternative doing the same work: snprintf into a fixed buffer and strtol over the
// same fields. Ours splits the text once, bounds every field, player and name and replaces the
// separators in names; the anchor trusts its text. Both produce the same text and the same values (the
// check below compares them once before timing).
// Compare with interleaved repetitions:
//   match_record_benchmark --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
#include "IO/Network/ConclaveManager/MatchRecord.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vesk::bench::match_record_text {
namespace {

MH_Match TeamMatch() {
    MH_Match match;
    match.levelIndex = 3;
    match.gameMode = 1;
    match.timeLimit = 10;
    match.scoreLimit = 50;
    match.result = 1;
    match.matchReward = 40;
    match.coinBalance = 90210;
    match.bestPlayerName = "alexandra";
    match.c1 = 12, match.c2 = 4, match.c3 = 31, match.c4 = 7, match.c5 = 2;
    match.c6 = 0, match.c7 = 19, match.c8 = 3, match.c9 = 1;
    match.firstTeamScore = 12;
    match.secondTeamScore = 8;
    match.players = {{"alexandra", 2, 7, 30, 4, 1, 0, 0}, {"bob", 1, 5, 10, 2, 0, 0, 0}};
    return match;
}

// The anchor: the same text with one snprintf, read back with strtol field by field.
int WritePlain(const MH_Match& m, char* out, size_t size) {
    const MH_Player& a = m.players[0];
    const MH_Player& b = m.players[1];
    return std::snprintf(out, size,
                         "%d|%d|%d|%d|%d|%d|%d|%s|%d|%d|%d|%d|%d|%d|%d|%d|%d|%d|%d|%s^%d^%d^%d^%d^%d|%s^%d^%d^%d^%d^%d",
                         m.levelIndex, m.gameMode, m.timeLimit, m.scoreLimit, m.result, m.matchReward, m.coinBalance,
                         m.bestPlayerName.c_str(), m.c1, m.c3, m.c4, m.c2, m.c5, m.c6, m.c7, m.c8, m.c9,
                         m.firstTeamScore, m.secondTeamScore, a.name.c_str(), a.value1, a.value2, a.value3, a.value4,
                         a.value5, b.name.c_str(), b.value1, b.value2, b.value3, b.value4, b.value5);
}

const char* ReadName(const char* at, std::string& name) {
    const char* end = at + std::strcspn(at, "|^");
    name.assign(at, end);
    return *end != '\0' ? end + 1 : end;
}

int32_t ReadNumber(const char*& at) {
    char* end = nullptr;
    const long value = std::strtol(at, &end, 10);
    at = *end != '\0' ? end + 1 : end;
    return static_cast<int32_t>(value);
}

MH_Match ReadPlain(const char* text) {
    MH_Match m;
    const char* at = text;
    m.levelIndex = ReadNumber(at);
    m.gameMode = ReadNumber(at);
    m.timeLimit = ReadNumber(at);
    m.scoreLimit = ReadNumber(at);
    m.result = ReadNumber(at);
    m.matchReward = ReadNumber(at);
    m.coinBalance = ReadNumber(at);
    at = ReadName(at, m.bestPlayerName);
    m.c1 = ReadNumber(at);
    m.c3 = ReadNumber(at);
    m.c4 = ReadNumber(at);
    m.c2 = ReadNumber(at);
    m.c5 = ReadNumber(at);
    m.c6 = ReadNumber(at);
    m.c7 = ReadNumber(at);
    m.c8 = ReadNumber(at);
    m.c9 = ReadNumber(at);
    m.firstTeamScore = ReadNumber(at);
    m.secondTeamScore = ReadNumber(at);
    while (*at != '\0') {
        MH_Player player;
        at = ReadName(at, player.name);
        player.value1 = static_cast<uint8_t>(ReadNumber(at));
        player.value2 = ReadNumber(at);
        player.value3 = ReadNumber(at);
        player.value4 = ReadNumber(at);
        player.value5 = ReadNumber(at);
        m.players.push_back(std::move(player));
    }
    return m;
}

bool SameWork(const MH_Match& match) {
    char plain[2000];
    WritePlain(match, plain, sizeof plain);
    const std::string ours = match_record::Write(match);
    return ours == plain && match_record::Write(ReadPlain(plain)) == match_record::Write(match_record::Read(ours));
}

void BM_MatchRecord_WriteRead(benchmark::State& state) {
    const MH_Match match = TeamMatch();
    if (!SameWork(match)) {
        state.SkipWithError("the two sides differ");
        return;
    }
    for (auto _ : state) {
        const std::string text = match_record::Write(match);
        const MH_Match back = match_record::Read(text);
        benchmark::DoNotOptimize(back.players.data());
    }
}
BENCHMARK(BM_MatchRecord_WriteRead);

void BM_MatchRecord_SnprintfStrtol(benchmark::State& state) {
    const MH_Match match = TeamMatch();
    if (!SameWork(match)) {
        state.SkipWithError("the two sides differ");
        return;
    }
    char text[2000];
    for (auto _ : state) {
        WritePlain(match, text, sizeof text);
        const MH_Match back = ReadPlain(text);
        benchmark::DoNotOptimize(back.players.data());
    }
}
BENCHMARK(BM_MatchRecord_SnprintfStrtol);

} // namespace
} // namespace vesk::bench::match_record_text

BENCHMARK_MAIN();
