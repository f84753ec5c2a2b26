/*
 * Stores an error's parts and encodes the joined message once for what().
 */
#include "store/engine/DbError.h"

namespace zelvik::db {

DbError::DbError(QString source, QString description, int code)
    : m_source(std::move(source)), m_description(std::move(description)), m_code(code),
      m_what(message().toUtf8())
{
}

} // namespace zelvik::db
