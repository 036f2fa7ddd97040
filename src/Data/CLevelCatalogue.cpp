#include "Data/CLevelCatalogue.h"

CLevelCatalogue* CLevelCatalogue::s_instance = nullptr;

CLevelCatalogue::CLevelCatalogue() {
    s_instance = this;
}

CLevelCatalogue::~CLevelCatalogue() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}
