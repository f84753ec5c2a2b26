#pragma once
// Internal to the engine layer: its logging category ("zelvik.store.engine"; debug messages
// are off unless enabled with QT_LOGGING_RULES).

#include <QLoggingCategory>

namespace zelvik::db {
Q_DECLARE_LOGGING_CATEGORY(lcEngine)
}
