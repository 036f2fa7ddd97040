#pragma once

#include "vantor/collada/CColladaDatabase.h"

namespace vantor::collada {

// The part every object built from a scene database carries: the id of the record it was built from and a
// handle on the database, which keeps the database loaded while the object lives.
class IObject {
public:
    explicit IObject(const CColladaDatabase& database) : m_database(database) {}

    // The record's name; the empty text until the builder stores one.
    const char* getId() const { return m_objectId; }
    void setId(const char* id) { m_objectId = id != nullptr ? id : ""; }
    const CColladaDatabase& getDatabase() const { return m_database; }

protected:
    const char* m_objectId = "";
    CColladaDatabase m_database;
};

} // namespace vantor::collada
