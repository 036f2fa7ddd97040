#pragma once

class CScriptManager;

// The menu-script commands that fill and read slide shows: scripts create slides, put string-table and
// literal texts and tinted frames on them, colour those, select a slide and read back the selection. A
// command finds its slide show by id; slides are addressed by their index in the show and texts and tinted
// frames by their index in the slide. A missing show, or an index outside its list, does nothing and gives
// the command's default.
void RegisterSlideShowCommands(CScriptManager& host);
