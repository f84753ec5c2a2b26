/*
 * Builds the exception's number, source and description, and joins the last two into the message
 * what() returns, such as "ListView->Element not found".
 */
#include "shell/controls/ControlError.h"

namespace zelvik {

ControlError::ControlError(Number number, const QString &source)
    : ControlError(int(number), source, standardDescription(number))
{
}

// The UTF-8 bytes are kept in a member so that the pointer from what() stays valid as long as the
// exception.
ControlError::ControlError(int number, const QString &source, const QString &description)
    : m_number(number), m_source(source), m_description(description),
      m_what((source + QLatin1String("->") + description).toUtf8())
{
}

QString ControlError::standardDescription(int number)
{
    switch (number) {
    case IndexOutOfBounds:
        return QStringLiteral("Index out of bounds");
    case ElementNotFound:
        return QStringLiteral("Element not found");
    case KeyNotUnique:
        return QStringLiteral("Key is not unique in collection");
    case InvalidKey:
        return QStringLiteral("Invalid key");
    case WouldIntroduceCycle:
        return QStringLiteral("This would introduce a cycle");
    }
    // Reached for numbers outside the enumeration, which the int parameter allows.
    return QStringLiteral("Control error %1").arg(number);
}

} // namespace zelvik
