#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tools {

// The sample bundle: the "Vesk3.app" folder of a sandbox, filled with the smallest set of data
// files, made by our writers, that lets the program start. Each file (or group of files that belong
// together, such as a pack and its variants) is written by one function of SampleBundle.cpp, listed
// in its table; a new file is one more function and one more line there.
class SampleBundle {
public:
    // Writes into <sandbox>/Vesk3.app, made when missing.
    explicit SampleBundle(const std::filesystem::path& sandbox);

    // Writes every file of the table; false when one could not be written (the others are still
    // written). The reason goes to standard error. With VESK_SAMPLE_BUNDLE_CACHE set, the files are copied
    // from the program's cached bundle (SampleBundleCache.h).
    bool WriteAll();

    // Writes one file below the bundle folder, folders made as needed.
    bool Write(const std::string& name, const std::string& bytes);
    const std::filesystem::path& GetBundle() const { return m_bundle; }

private:
    bool WriteEveryFile();

    std::filesystem::path m_bundle;
    bool m_failed = false;
};

// The packs of the location "sample" (with their variants), holding the level file "sample.lvc" given; the
// bundle writes the sample level (WriteSampleLevel), tests may write it again with a script of their own.
bool WriteSampleLocation(SampleBundle& bundle, const std::string& levelFile);

// The TrueType face the bundle serves for every font kind and store font ("neuropol.ttf", "days.ttf",
// "nanumgothic.ttf"...): DejaVu Sans Condensed, re-spaced (RespacedFace) so that the texts the pause screen draws
// three points tighter than usual keep their letters apart; empty without the font package.
std::string SampleFontFace();

// "menus.bka" and its variant, holding the menu container "menus.lvc" given; the bundle writes the sample main
// menu (tools/menus/SampleMainMenu.h), tests may write a damaged one.
bool WriteMenuPacks(SampleBundle& bundle, const std::string& menusFile);

// "gol.bin", the game-wide object library, with that many campaign levels, each the location "sample"; the
// bundle writes one, tests that go on from a campaign level write more.
bool WriteSampleObjectLibrary(SampleBundle& bundle, int campaignLevels);

// "levels.bka" holding "locations.bin": the location base names and the level-file names. The sample
// bundle writes it with no locations and the file name of its one campaign level; tests write their own.
bool WriteLevelsPack(SampleBundle& bundle, const std::vector<std::string>& locations,
                     const std::vector<std::string>& packNames);

// The files the sample player's templates name (tools/level/SamplePlayer.h), as name and bytes: the pistol's
// clips (each stored from 0 ms, their names the states'), its scene with the muzzle, the arms scene (the body
// node the arms hang from and the view camera), the dummy's figure and the floor's collision. The bundle writes
// them; tests and benchmarks that build the player from its templates serve them from their own file systems.
std::vector<std::pair<std::string, std::string>> SamplePlayerFiles();

} // namespace tools
