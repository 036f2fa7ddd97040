// The manual's table of runs (docs/Runs.md) and the README's short one against the runs the whole-program tests make
// (tests/support/SampleRuns): every row's command is one of them, word for word (scripts/run's own default run
// included), with its length in seconds; every run and every input script of the sample bundle has its row in the
// manual; and the manual's page on running the program names every option the program's usage lists.

#include "tests/support/ProgramRun.h"
#include "tests/support/SampleRuns.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace gametest {
// Its own namespace: the whole-program tests share names in a unity build.
namespace runstable {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The words of a command line as a shell splits them: blanks part them, double quotes hold blanks in one.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    bool inWord = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (c == ' ' && !quoted) {
            if (inWord) {
                words.push_back(word);
            }
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) {
        words.push_back(word);
    }
    return words;
}

std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    std::string cell;
    for (size_t i = 1; i < row.size(); ++i) {
        if (row[i] == '|' && row[i - 1] != '\\') {
            cells.push_back(cell);
            cell.clear();
        } else {
            cell += row[i];
        }
    }
    return cells;
}

struct STableRow {
    std::string text;
    std::string program;
    std::vector<std::string> words;
    std::string length;
};

// The rows of the table of runs: those whose second cell holds a command in backquotes.
std::vector<STableRow> TableRows(const std::string& page) {
    std::vector<STableRow> rows;
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("|", 0) != 0) {
            continue;
        }
        const std::vector<std::string> cells = Cells(line);
        std::smatch command;
        if (cells.size() < 3 || !std::regex_search(cells[1], command, std::regex("`([^`]+)`"))) {
            continue;
        }
        std::vector<std::string> words = Words(command[1].str());
        STableRow row{line, words.front(), {words.begin() + 1, words.end()}, cells[2]};
        rows.push_back(row);
    }
    return rows;
}

// The words scripts/run gives the program when it is given none: its "default_run=(...)" line.
std::vector<std::string> DefaultRunWords() {
    std::smatch found;
    const std::string script = ReadFile(std::filesystem::path(tests::SourceRoot()) / "scripts/run");
    if (!std::regex_search(script, found, std::regex(R"(\ndefault_run=\(([^)]*)\))"))) {
        return {};
    }
    return Words(found[1].str());
}

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

// "13.3 s" for 800 frames: the game's seconds at 60 frames a second.
std::string Seconds(int frames) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", frames / 60.0);
    return text;
}

const std::filesystem::path kRunsPage = std::filesystem::path(tests::SourceRoot()) / "docs/Runs.md";

// Checks each row of the page against the list of runs, marking the runs shown.
void ExpectRowsAreRunsTheTestsMake(const std::filesystem::path& page, std::vector<bool>& shown) {
    const std::vector<STableRow> rows = TableRows(ReadFile(page));
    ASSERT_FALSE(rows.empty()) << page;
    const std::vector<std::string> defaults = DefaultRunWords();
    ASSERT_FALSE(defaults.empty()) << "scripts/run names its default run";
    for (const STableRow& row : rows) {
        SCOPED_TRACE(row.text);
        const std::vector<std::string> words = row.program == "scripts/run" && row.words.empty() ? defaults : row.words;
        bool found = false;
        for (size_t i = 0; i < tests::SampleRuns().size(); ++i) {
            const tests::SampleRun& run = tests::SampleRuns()[i];
            if (run.program == row.program && run.words == words) {
                found = true;
                shown[i] = true;
                EXPECT_NE(row.length.find(Seconds(run.Frames())), std::string::npos)
                    << "the length of " << run.Frames() << " frames";
            }
        }
        EXPECT_TRUE(found) << "no test runs " << row.program << " " << Joined(words);
    }
}

TEST(RunsTableTest, EveryRowIsARunTheTestsMakeWithItsLength) {
    std::vector<bool> shown(tests::SampleRuns().size(), false);
    ExpectRowsAreRunsTheTestsMake(kRunsPage, shown);
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_TRUE(shown[i]) << "the table lacks " << Joined(tests::SampleRuns()[i].words);
    }
}

TEST(RunsTableTest, TheReadmesRunsAreRunsTheTestsMake) {
    std::vector<bool> shown(tests::SampleRuns().size(), false);
    ExpectRowsAreRunsTheTestsMake(std::filesystem::path(tests::SourceRoot()) / "README.md", shown);
}

TEST(RunsTableTest, EveryInputScriptOfTheBundleHasItsRow) {
    std::string table;
    for (const STableRow& row : TableRows(ReadFile(kRunsPage))) {
        table += row.text + "\n";
    }
    const std::filesystem::path bundle = std::filesystem::path(tests::SourceRoot()) / "tools/bundle";
    int scripts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(bundle)) {
        if (entry.path().extension() == ".input") {
            ++scripts;
            EXPECT_NE(table.find(entry.path().filename().string()), std::string::npos) << entry.path();
        }
    }
    EXPECT_GT(scripts, 0) << bundle;
}

TEST(RunsTableTest, TheManualNamesEveryOptionOfTheProgramsUsage) {
    const tests::TempSandbox sandbox;
    const tests::ProgramRun usage = tests::RunProgram(VESK3_PROGRAM, {"--help"}, sandbox.Temp() / "help.log");
    ASSERT_EQ(usage.status, 0) << usage.output;
    const std::string manual = ReadFile(std::filesystem::path(tests::SourceRoot()) / "docs/Running.md");
    ASSERT_FALSE(manual.empty());
    const std::regex option(R"((^|\n)\s+(--[a-z-]+))");
    int options = 0;
    for (auto at = std::sregex_iterator(usage.output.begin(), usage.output.end(), option); at != std::sregex_iterator();
         ++at) {
        ++options;
        const std::string name = (*at)[2].str();
        EXPECT_NE(manual.find("`" + name), std::string::npos) << name;
    }
    EXPECT_GT(options, 0) << usage.output;
}

} // namespace
} // namespace runstable
} // namespace gametest
