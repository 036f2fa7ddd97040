// Writes the seeds of the sound-pack description's fuzz target: a description with every section and
// attribute, and ones with oversized sections, huge parameter counts and text that is not XML.
#include "WriteSeed.h"

#include <string>
#include <vector>

// Holds the descriptions as literal text and passes them to WriteSeeds, one file per entry. Most
// are raw strings, so their quotes and line breaks reach the file as typed. The complete one
// covers the normal paths, and the rest strain table sizes, counts and parsing.
bool WriteSoundPackSeeds(const std::filesystem::path& folder) {
    // In the full description the sounds table has size 3 but no uid 1, so the events listing 0, 1
    // and 2 name a gap. Its lists are separated by spaces, commas or semicolons. The oversized one
    // pairs an event table of 32768 with uid 32767, the last index that fits, and the parameter
    // count 2147483647 is the largest 32-bit signed value, set against a text of three semicolons.
    // The last text ends inside an open tag.
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"full.xml", R"(<?xml version="1.0"?>
<soundpack>
  <sounds size="3">
    <sound uid="0" label="shot" format="ogg" loop="yes" bank="1" group="1" priority="5" loadingflags="load to ram"
           refdistance="2.5" maxdistance="80" rolloff="0.5" basegain="0.8" mingainmod="0.9" maxgainmod="1.1"
           basepitch="1" minpitchmod="0.95" maxpitchmod="1.05" customparam="a;b" customparamqty="2"/>
    <sound uid="2" label="music" filename="music/theme.mpc" format="mpc8" loadingflags="load and decode"/>
  </sounds>
  <groups size="2"><group uid="1" pos3d="yes" bus="AUX1" name="effects"/><group uid="2" pos3d="rel"/></groups>
  <groupmasks><groupmask label="all" mask="-1"/></groupmasks>
  <banks size="1"><bank uid="1" maxplaybacks="4" threshold="2" name="guns" behaviour="steal oldest"/></banks>
  <events size="3">
    <event uid="0" label="hits" type="random" value="0 1 2" params="2 90" customparam="x;y;z" customparamqty="3"/>
    <event uid="1" label="list" type="playlist" value="2,0"/>
    <event uid="2" label="shuffle" type="pl_random" value="0 2 1" params="1;0"/>
  </events>
</soundpack>
)"},
        {"oversized.xml", R"(<soundpack><sounds size="1000000000"/><groups size="300"/><banks size="-5"/>
            <events size="32768"><event uid="32767" value="1 2 3" type="random" params="99 100"/></events></soundpack>)"},
        {"huge-params.xml",
         R"(<soundpack><events size="1"><event uid="0" customparam=";;;" customparamqty="2147483647"/>
            </events></soundpack>)"},
        {"not-xml.xml", "<soundpack><sounds size=\"2\"><sound uid=\"1\""},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
