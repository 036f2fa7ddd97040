#pragma once

namespace vantor::collada {

// Turns the records of a scene database into engine objects; a program derives from it to build
// scenes its own way. So far it is the factory every database handle carries: the engine's default
// one unless the caller gives another.
class CColladaFactory {
public:
    CColladaFactory() = default;
    virtual ~CColladaFactory() = default;
    CColladaFactory(const CColladaFactory&) = delete;
    CColladaFactory& operator=(const CColladaFactory&) = delete;

    // The engine's factory, made on first use and kept to the end of the program.
    static CColladaFactory* getDefault();
};

} // namespace vantor::collada
