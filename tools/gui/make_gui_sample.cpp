// Writes the sample GUI layout at build time: make_gui_sample OUTPUT.xml. The sample bundle's writer copies it
// into the bundle (building the tree needs a file system of its own, which a process holds only once).
#include "tools/gui/GuiSampleLayout.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_gui_sample OUTPUT.xml\n");
        return 1;
    }
    if (!tools::gui::GuiSampleLayout::write(argv[1])) {
        std::fprintf(stderr, "make_gui_sample: %s cannot be written\n", argv[1]);
        return 1;
    }
    return 0;
}
