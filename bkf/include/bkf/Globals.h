#pragma once

#include "bkf/FileStreamMgr.h"
#include "bkf/SpinLock.h"
#include "bkf/ThreadRegistry.h"

namespace bkf {

class App;
class Fs;

// The framework's one global object: created by the process entry (or on first use), never destroyed.
class GlobalsBase {
public:
    GlobalsBase() = default;
    virtual ~GlobalsBase() = default;
    GlobalsBase(const GlobalsBase&) = delete;
    GlobalsBase& operator=(const GlobalsBase&) = delete;

    ThreadRegistry threadRegistry;
    FileStreamMgr fileStreamMgr;
    App* app = nullptr; // set by the App constructor
    Fs* fs = nullptr;   // set by the Fs constructor
    int argc = 0;
    char** argv = nullptr;
    SpinLock outputLock; // guards the debug output's colour state
};

class SpecificGlobals : public GlobalsBase {};

class Globals : public SpecificGlobals {};

// The global object, made on first use. Its thread registry's main record is the thread that made
// it, so the library makes it while the process starts, on the process's first thread.
Globals* GetGlobals();

} // namespace bkf
