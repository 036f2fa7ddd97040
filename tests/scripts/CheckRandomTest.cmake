# Builds a small tree with the real layout, runs the chance check on it, and expects it to pass while only
# the game's own generators are called and to name each planted call of the C library's generator.
# Arguments: PYTHON, CHECK (the script), TREE (a scratch folder).

include(${CMAKE_CURRENT_LIST_DIR}/ScriptCheckHelpers.cmake)

# Names that are not the C library's generator: our own class's rand, members, declarations, comments, texts.
write(vantor/os/Randomizer.h "struct Randomizer {\n    static int rand();\n};")
write(vantor/os/Randomizer.cpp "int Randomizer::rand() { return 1; }")
write(src/Math/Draws.cpp
    "// the C library's rand() is not used here\nint a = vantor::os::Randomizer::rand();\nint b = stream.rand();\n"
    "int c = stream->rand();\nconst char* text = \"rand()\";\nint operand(int x);\nint d = RandomInt(3);")
write(tests/Fixture.cpp "/* srand(1) in a comment\n   spans lines */\nint e = grand(2);\n"
    "int f = std::rand(); // check-random: allowed, the test watches the C library's state")

run_check(0 out)

write(src/Player/Hurt.cpp "#include <cstdlib>\nint pick(int n) {\n    return std::rand() % n;\n}")
write(src/Game/Start.cpp "void start() { srand(7); }\nint f() { return ::rand(); }")
write(tools/Writer.cpp "#include <random>\nstd::random_device entropy;")
write(bkf/src/Legacy.c "double g = drand48();\nint h = rand_r(&state);")

run_check(1 out)
expect_reported("${out}" "src/Player/Hurt.cpp:3: calls the C library's rand")
expect_reported("${out}" "src/Game/Start.cpp:1: calls the C library's srand")
expect_reported("${out}" "src/Game/Start.cpp:2: calls the C library's rand")
expect_reported("${out}" "tools/Writer.cpp:2: draws from std::random_device")
expect_reported("${out}" "bkf/src/Legacy.c:1: calls the C library's drand48")
expect_reported("${out}" "bkf/src/Legacy.c:2: calls the C library's rand_r")
expect_problem_count("${out}" 6)
