# Builds a small repository with the real layout, runs the include check on it, and expects it to pass
# while every include points down and to name each planted upward include.
# Arguments: PYTHON, CHECK (the script), TREE (a scratch folder).

include(${CMAKE_CURRENT_LIST_DIR}/ScriptCheckHelpers.cmake)

write(src/CMakeLists.txt "# tier low: Data\n# tier high: Game")
write(platform/app/View.h "#pragma once\n#include <vector>")
write(bkf/include/bkf/App.h "#pragma once\n#include \"platform/app/View.h\"")
write(vantor/io/File.h "#pragma once\n#include \"bkf/App.h\"")
write(vantor/io/File.cpp "#include \"vantor/io/File.h\"\n#include \"File.h\"")
write(src/Data/Stream.h "#pragma once\n#include \"vantor/io/File.h\"")
write(src/Game/Game.cpp "#include \"Data/Stream.h\"\n#include \"Game/Game.h\"")
write(src/Game/Game.h "#pragma once")
write(tests/vantor/FileTests.cpp "#include \"src/Game/Game.h\"\n#include \"tools/Writer.h\"")
write(tools/Writer.h "#pragma once")

run_check(0 out)

# Up a module layer, spelled through the include roots, through a relative path and with angle brackets.
write(platform/app/Bad.cpp "#include \"bkf/App.h\"")
write(bkf/src/Bad.cpp "#include \"../../vantor/io/File.h\"")
write(vantor/io/Bad.cpp "#include <Data/Stream.h>")
write(vantor/io/Tool.cpp "#include \"tools/Writer.h\"")
# Up the game's tiers, and an area missing from them.
write(src/Data/Bad.cpp "#include \"Game/Game.h\"")
write(src/Sound/Mixer.cpp "#include \"Data/Stream.h\"")

run_check(1 out)
expect_reported("${out}" "platform/app/Bad.cpp:1: includes bkf/include/bkf/App.h of bkf, a layer above platform")
expect_reported("${out}" "bkf/src/Bad.cpp:1: includes vantor/io/File.h of vantor, a layer above bkf")
expect_reported("${out}" "vantor/io/Bad.cpp:1: includes src/Data/Stream.h of game, a layer above vantor")
expect_reported("${out}" "vantor/io/Tool.cpp:1: includes tools/Writer.h of tests and tools, a layer above vantor")
expect_reported("${out}" "src/Data/Bad.cpp:1: area Data (tier low) includes src/Game/Game.h of area Game (tier high)")
expect_reported("${out}" "src/Sound/Mixer.cpp: the area 'Sound' is in no tier")
expect_problem_count("${out}" 6)
