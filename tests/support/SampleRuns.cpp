#include "tests/support/SampleRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace tests {

namespace {

// The options that scripts/run takes for itself, and whether each takes a value.
struct ScriptOption {
    const char* name;
    int values;
};
constexpr ScriptOption kScriptOptions[] = {{"--online", 0},  {"--store", 0}, {"--standin", 1},
                                           {"--outcome", 1}, {"--lan", 2},   {"--join-frames", 1}};

std::string Absolute(const std::string& path) {
    return path.empty() || path[0] == '/' ? path : SourceRoot() + "/" + path;
}

std::string LanScript(const SampleRun& run, int which) {
    const auto lan = std::find(run.words.begin(), run.words.end(), "--lan");
    if (lan == run.words.end() || run.words.end() - lan <= which) {
        return {};
    }
    return Absolute(*(lan + which));
}

} // namespace

std::string SourceRoot() {
    return VESK_SOURCE_DIR;
}

std::string SampleRun::Value(const std::string& option) const {
    const auto at = std::find(words.begin(), words.end(), option);
    return at == words.end() || at + 1 == words.end() ? std::string() : *(at + 1);
}

bool SampleRun::Has(const std::string& option) const {
    return std::find(words.begin(), words.end(), option) != words.end();
}

std::string SampleRun::Input() const {
    return Has("--lan") ? LanScript(*this, 1) : Absolute(Value("--input"));
}

int SampleRun::Frames() const {
    return std::atoi(Value("--frames").c_str());
}

std::string SampleRun::JoinInput() const {
    return LanScript(*this, 2);
}

int SampleRun::JoinFrames() const {
    return std::atoi(Value("--join-frames").c_str());
}

std::vector<std::string> SampleRun::ProgramArguments() const {
    std::vector<std::string> arguments;
    for (size_t i = 0; i < words.size(); ++i) {
        const auto own = std::find_if(std::begin(kScriptOptions), std::end(kScriptOptions),
                                      [&](const ScriptOption& option) { return words[i] == option.name; });
        if (own != std::end(kScriptOptions)) {
            i += static_cast<size_t>(own->values);
            continue;
        }
        const bool path = i > 0 && words[i - 1] == "--input";
        arguments.push_back(path ? Absolute(words[i]) : words[i]);
    }
    return arguments;
}

const std::vector<SampleRun>& SampleRuns() {
    static const std::vector<SampleRun> runs = {
        // The front end's round trip: what scripts/run plays when it is given no option.
        {"scripts/run", {"--input", "tools/bundle/front-end.input", "--frames", "800", "--virtual-time"}},
        {"scripts/run", {"--input", "tools/bundle/open-main-menu.input", "--frames", "140", "--virtual-time"}},
        {"scripts/run", {"--input", "tools/bundle/start-campaign.input", "--frames", "260", "--virtual-time"}},
        {"scripts/run", {"--input", "tools/bundle/slide-strip.input", "--frames", "170", "--virtual-time"}},
        {"scripts/run", {"--level", "sample", "--frames", "200", "--virtual-time"}},
        {"scripts/run",
         {"--level", "sample", "--input", "tools/bundle/walk-aim-shoot.input", "--frames", "400", "--virtual-time"}},
        {"scripts/run",
         {"--level", "sample", "--input", "tools/bundle/touch-play.input", "--frames", "420", "--virtual-time",
          "--screen", "320x480@1"}},
        {"scripts/run",
         {"--level", "sample", "--input", "tools/bundle/shoot-the-wall.input", "--frames", "200", "--virtual-time"}},
        {"scripts/run",
         {"--level", "sample", "--input", "tools/bundle/shoot-the-crate.input", "--frames", "340", "--virtual-time"}},
        {"scripts/run",
         {"--level", "sample", "--input", "tools/bundle/soldier.input", "--frames", "900", "--virtual-time"}},
        {"scripts/run",
         {"--level", "sample", "--input", "tools/bundle/drive-ragdoll.input", "--frames", "900", "--virtual-time"}},
        {"scripts/run",
         {"--level", "sample", "--input", "tools/bundle/die-and-restart.input", "--frames", "700", "--virtual-time"}},
        {"scripts/run",
         {"--level", "sample", "--input", "tools/bundle/die-and-quit.input", "--frames", "700", "--virtual-time"}},
        {"scripts/run",
         {"--level", "sample", "--input", "tools/bundle/hack.input", "--frames", "440", "--virtual-time", "--screen",
          "320x480@1"}},
        {"scripts/run",
         {"--level", "sample", "--input", "tools/bundle/pause-menu.input", "--frames", "160", "--virtual-time"}},
        {"scripts/run",
         {"--level", "sample", "--input", "tools/bundle/pause-mission.input", "--frames", "90", "--virtual-time"}},
        {"scripts/run",
         {"--store", "--level", "sample", "--input", "tools/bundle/pause-store.input", "--frames", "460",
          "--virtual-time", "--screen", "320x480@1"}},
        {"scripts/run", {"--level", "sample_gun", "--frames", "90", "--virtual-time"}},
        {"scripts/run",
         {"--level", "sample_mech", "--input", "tools/bundle/mech-walk-fire.input", "--frames", "420",
          "--virtual-time"}},
        {"scripts/run",
         {"--level", "sample_sentinel", "--input", "tools/bundle/sentinel-taps.input", "--frames", "600",
          "--virtual-time"}},
        {"scripts/run",
         {"--lan", "tools/bundle/lan-host.input", "tools/bundle/lan-join.input", "--frames", "3600", "--join-frames",
          "2540", "--virtual-time"}},
        {"scripts/run",
         {"--lan", "tools/bundle/coop-host.input", "tools/bundle/coop-join.input", "--frames", "3000", "--join-frames",
          "2000", "--virtual-time"}},
        {"scripts/run",
         {"--lan", "tools/bundle/coop-jeep-host.input", "tools/bundle/coop-jeep-join.input", "--frames", "3000",
          "--join-frames", "1800", "--virtual-time"}},
        {"scripts/run",
         {"--lan", "tools/bundle/coop-mech-host.input", "tools/bundle/coop-mech-join.input", "--frames", "3000",
          "--join-frames", "1800", "--virtual-time"}},
        {"scripts/run", {"--online", "--input", "tools/bundle/login.input", "--frames", "450", "--virtual-time"}},
        {"scripts/run", {"--online", "--input", "tools/bundle/friends.input", "--frames", "1741", "--virtual-time"}},
        {"scripts/run",
         {"--online", "--input", "tools/bundle/online-store.input", "--frames", "1340", "--virtual-time"}},
        {"scripts/run", {"--online", "--input", "tools/bundle/online.input", "--frames", "8600", "--virtual-time"}},
        {"scripts/run", {"--online", "--input", "tools/bundle/social.input", "--frames", "460", "--virtual-time"}},
        {"build/tools/gui/guishow",
         {"--layout", "gui-sample.xml", "--input", "tools/bundle/gui-sample.input", "--frames", "120",
          "--virtual-time"}},
    };
    return runs;
}

const SampleRun& FindSampleRun(const std::string& name) {
    for (const SampleRun& run : SampleRuns()) {
        const std::string script = run.Has("--lan") ? run.Value("--lan") : run.Value("--input");
        const std::string base = script.substr(script.rfind('/') + 1);
        if (base == name + ".input" || base == name + "-host.input" ||
            (script.empty() && run.Value("--level") == name)) {
            return run;
        }
    }
    ADD_FAILURE() << "no run of the table plays " << name;
    // A run that ends at once, so that a test asking for a run the list lacks fails quickly.
    static const SampleRun none{"scripts/run", {"--frames", "0"}};
    return none;
}

} // namespace tests
