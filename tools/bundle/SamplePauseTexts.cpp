/*
 * Keeps the in-level screens' English texts as a constant table of id and string, and writes them
 * into a text table whose index is the id. AddPauseMenuTexts takes the rows one by one, lengthens
 * the caller's vector when an id lies past its end and then fills that slot. Nothing is remembered
 * between calls, and slots whose ids have no row here keep what they held.
 */
#include "tools/bundle/SamplePauseTexts.h"

#include <cstdint>

namespace tools {

namespace {

// Rows may stand in any order, as 940 before 547 shows, and gaps between ids are fine. If an id
// appeared twice, the later row would win.
constexpr struct {
    // Must not be negative: the cast to size_t would turn it into a huge index.
    int32_t id;
    // Copied as written, so "x%d" reaches the table with its placeholder still in it.
    const char* text;
} kPauseMenuTexts[] = {
    {300, "QUIT"},
    {302, "NEXT"},
    {324, "OPTIONS"},
    {325, "RESUME"},
    {326, "RESTART CHECKPOINT"},
    {327, "RESTART LEVEL"},
    {337, "Invulnerable: on"},
    {338, "Invulnerable: off"},
    {345, "Restart checkpoint"},
    {349, "Frame rate: on"},
    {350, "Frame rate: off"},
    {382, "HEALTH KIT"},
    {386, "OK"},
    {387, "BACK"},
    {389, "Tap to continue"},
    {394, "Sensitivity"},
    {395, "Move"},
    {396, "Look"},
    {397, "Fire"},
    {398, "CONTROLS LAYOUT"},
    {399, "Left stick"},
    {400, "Right stick"},
    {401, "Classic"},
    {406, "Hold to aim"},
    {407, "Tap to aim"},
    {426, "Effects volume"},
    {427, "Music volume"},
    {434, "Quit the mission? Progress since the last checkpoint is lost."},
    {436, "Restart from the last checkpoint?"},
    {444, "SOUND"},
    {445, "CONTROLS"},
    {446, "GAME OPTIONS"},
    {451, "CONFIRM"},
    {452, "CANCEL"},
    {454, "DEFAULTS"},
    {455, "CUSTOMISE CONTROLS"},
    {456, "MISSION"},
    {459, "MESSAGES"},
    {622, "Checkpoint saved"},
    {707, "MISSION COMPLETE"},
    {711, "Kills"},
    {715, "Accuracy"},
    {716, "Time"},
    {770, "RESTART"},
    {788, "CHEATS"},
    {791, "Complete mission"},
    {792, "Last checkpoint"},
    // The hacking minigame's help: how the board is played.
    {940, "Touch a corner piece to turn it. Lead the packet along the channels to the exit, away from the lit "
          "beams."},
    {547, "The store did not answer"},
    {799, "Restart the level from its start?"},
    {898, "Campaign complete!"},
    {1108, "ON"},
    {1109, "OFF"},
    {1116, "Left-handed"},
    {1117, "Invert look"},
    {1118, "Gyroscope"},
    {1119, "Auto-levelling"},
    {1120, "Aim assist"},
    {1227, "NOTICE"},
    {1261, "MATCH MENU"},
    {1284, "BUY"},
    {1490, "Saved to iCloud"},
    {1651, "RESULTS"},
    {1710, "BOUGHT"},
    {1715, "Paused on the device"},
    {1720, "CUSTOMER CARE"},
    {1722, "Auto-switch weapon"},
    {1724, "Metric units"},
    {1726, "WEAPONS"},
    {1727, "GEAR"},
    {1729, "UPGRADES"},
    {1730, "%s"},
    {1731, "%d"},
    {1759, "Head shots"},
    {1760, "Explosive kills"},
    {1761, "Special kills"},
    {1762, "Bullet-time kills"},
    {1763, "BONUSES"},
    {1764, "Damage bonus"},
    {1765, "PENALTIES"},
    {1766, "Restarts"},
    {1767, "TOTAL"},
    {1768, "Contacting the store"},
    {1779, "x%d"},
    {1780, "Nothing is sold in a local match"},
    {1808, "Sound"},
    {1831, "Not enough coins"},
    {1843, "Waiting for the store"},
    {1844, "Thank you for your purchase"},
    {1845, "The purchase failed"},
};

} // namespace

void AddPauseMenuTexts(std::vector<std::string>& texts) {
    for (const auto& text : kPauseMenuTexts) {
        const auto index = static_cast<size_t>(text.id);
        // With an empty table, id 300 resizes it to 301 slots, 0 to 299 being empty strings; id
        // 302 then makes it 303. A longer table is never shortened.
        if (texts.size() <= index) {
            texts.resize(index + 1);
        }
        texts[index] = text.text;
    }
}

} // namespace tools
