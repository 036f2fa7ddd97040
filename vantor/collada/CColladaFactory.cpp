#include "vantor/collada/CColladaFactory.h"

namespace vantor::collada {

CColladaFactory* CColladaFactory::getDefault() {
    static CColladaFactory s_factory;
    return &s_factory;
}

} // namespace vantor::collada
