#pragma once

// The runs of the sample bundle that the manual's table of runs shows, each as the words of its command line.
// The whole-program tests that play one of them take its script, level, frame count and options from here (adding
// only how they look at it: the sandbox, a smaller screen with the touches scaled to it, pictures, undrawn
// frames, a sound file), and a test checks the table's rows against this list, so that the table names only runs
// the tests make.

#include <string>
#include <vector>

namespace tests {

struct SampleRun {
    // The program the command starts: "scripts/run", or a tool of the build.
    std::string program;
    // The command's words after the program, paths relative to the repository.
    std::vector<std::string> words;

    // The word after the option; "" without the option.
    std::string Value(const std::string& option) const;
    bool Has(const std::string& option) const;
    // The input script (the host's for two programs) as an absolute path.
    std::string Input() const;
    int Frames() const;
    // For a LAN match of two programs: the joining program's script (absolute) and frame count.
    std::string JoinInput() const;
    int JoinFrames() const;
    // The program's arguments of a run of one program: the words without the options scripts/run takes for
    // itself, paths made absolute.
    std::vector<std::string> ProgramArguments() const;
};

// Every run of the table, in its order.
const std::vector<SampleRun>& SampleRuns();
// The run of the table whose script (without ".input"), or whose level for a run without a script, is the name;
// a failed test and an empty run when the table holds none.
const SampleRun& FindSampleRun(const std::string& name);
// The repository's root, where the runs' relative paths start.
std::string SourceRoot();

} // namespace tests
