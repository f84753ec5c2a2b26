#include "store/engine/Connection.h"
#include "store/engine/EngineLog.h"
#include "store/engine/JetFunctions.h"
#include "store/engine/JetSql.h"
#include "store/engine/JetTokenizer.h"
#include "store/engine/QueryWatch.h"
#include "store/engine/QueryWatchPrivate.h"
#include "store/engine/Recordset.h"
#include "store/engine/RecordsetPrivate.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <algorithm>
#include <cstdlib>
#include <sqlite3.h>

namespace zelvik::db {

Q_LOGGING_CATEGORY(lcEngine, "zelvik.store.engine", QtInfoMsg)

namespace {

int g_defaultBusyTimeout = 5000;
constexpr size_t kStatementCacheSize = 48;
constexpr qsizetype kTranslationCacheSize = 256;
constexpr qsizetype kSeenSize = 4096;

// A library of 100,000 items is a file of 25 MB and more, and opening it reads all of `file`
// (the tree's branch query). The file is mapped, so that reading a page costs neither a system
// call nor a copy, and the page cache (for the pages written, and those past the mapping) is
// far above SQLite's 2 MiB default. Both take memory only for the pages used; mapped pages are
// the kernel's file cache, which it may take back.
constexpr const char *kMmapSize = "PRAGMA mmap_size=268435456"; // 256 MiB
constexpr const char *kCacheSize = "PRAGMA cache_size=-32768";  // 32 MiB

QHash<QString, int> &openFiles()
{
    static QHash<QString, int> files;
    return files;
}

QString canonicalPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// Keys a connection text may hold besides Data Source; the path runs up to the ";" before one.
bool startsWithKnownKey(QStringView rest)
{
    static const QLatin1StringView keys[] = {QLatin1StringView("provider"),
                                             QLatin1StringView("persist security info"),
                                             QLatin1StringView("mode"),
                                             QLatin1StringView("user id"),
                                             QLatin1StringView("password"),
                                             QLatin1StringView("data source"),
                                             QLatin1StringView("extended properties")};
    const QStringView trimmed = rest.trimmed();
    for (QLatin1StringView key : keys) {
        if (trimmed.startsWith(key, Qt::CaseInsensitive) &&
            trimmed.mid(key.size()).trimmed().startsWith(u'='))
            return true;
    }
    return trimmed.startsWith(QLatin1StringView("jet oledb:"), Qt::CaseInsensitive) &&
           trimmed.contains(u'=');
}

// Only blanks, comments and ";" are left after the first statement.
bool onlyEmptyStatements(const char *tail, qsizetype size)
{
    const QString rest = QString::fromUtf8(tail, size);
    const QList<jet::Token> tokens = jet::tokenize(rest);
    return std::all_of(tokens.begin(), tokens.end(), [&rest](const jet::Token &t) {
        return !jet::isSignificant(t) || jet::tokenText(rest, t) == u";";
    });
}

} // namespace

void StatementDeleter::operator()(sqlite3_stmt *stmt) const
{
    sqlite3_finalize(stmt);
}

Connection::Connection() : m_busyTimeout(g_defaultBusyTimeout), m_idle(std::make_unique<QObject>())
{
}

Connection::~Connection()
{
    close();
}

void Connection::setDefaultBusyTimeout(int ms)
{
    g_defaultBusyTimeout = ms;
}

int Connection::defaultBusyTimeout()
{
    return g_defaultBusyTimeout;
}

QString Connection::dataSourceOf(const QString &text, OpenMode *mode)
{
    QString source;
    if (mode)
        *mode = OpenMode::ReadWrite;
    const qsizetype n = text.size();
    qsizetype pos = 0;
    while (pos < n) {
        const qsizetype eq = text.indexOf(u'=', pos);
        if (eq < 0)
            break;
        const QString key = text.mid(pos, eq - pos).trimmed();
        qsizetype end = text.indexOf(u';', eq + 1);
        if (key.compare(QLatin1StringView("data source"), Qt::CaseInsensitive) == 0) {
            // The path may hold ";": it ends only where a known key follows.
            while (end >= 0 && !startsWithKnownKey(QStringView(text).mid(end + 1)))
                end = text.indexOf(u';', end + 1);
        }
        if (end < 0)
            end = n;
        QString value = text.mid(eq + 1, end - eq - 1);
        if (key.compare(QLatin1StringView("data source"), Qt::CaseInsensitive) == 0) {
            if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
                value = value.mid(1, value.size() - 2);
            source = value;
        } else if (key.compare(QLatin1StringView("mode"), Qt::CaseInsensitive) == 0 && mode) {
            const QString m = value.trimmed();
            const bool readOnly =
                m.compare(QLatin1StringView("read"), Qt::CaseInsensitive) == 0 || m == u"1";
            *mode = readOnly ? OpenMode::ReadOnly : OpenMode::ReadWrite;
        }
        pos = end + 1;
    }
    return source;
}

void Connection::open(const QString &connectionText)
{
    OpenMode mode = OpenMode::ReadWrite;
    const QString path = dataSourceOf(connectionText, &mode);
    if (path.isEmpty()) {
        close();
        throw DbError(QString::fromLatin1(ErrorSource::Connection),
                      QStringLiteral("The connection text names no Data Source."), SQLITE_CANTOPEN);
    }
    openPath(path, mode);
}

void Connection::failOpen(const QString &reason, int code)
{
    const QString path = m_path;
    close();
    throw DbError(QString::fromLatin1(ErrorSource::Connection),
                  QStringLiteral("Cannot open the library '%1': %2.").arg(path, reason), code);
}

void Connection::openPath(const QString &path, OpenMode mode)
{
    close();
    m_path = path;
    const QFileInfo info(path);
    if (path.isEmpty())
        failOpen(QStringLiteral("no file name was given"), SQLITE_CANTOPEN);
    if (!info.exists())
        failOpen(QStringLiteral("the file does not exist"), SQLITE_CANTOPEN);
    if (info.isDir())
        failOpen(QStringLiteral("it is a folder, not a file"), SQLITE_CANTOPEN);
    if (!info.isReadable())
        failOpen(QStringLiteral("the file may not be read"), SQLITE_CANTOPEN);

    // An absolute path never reads as an SQLite URI ("file:...").
    const QByteArray name = QFile::encodeName(info.absoluteFilePath());
    const int flags = (mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                      SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(name.constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
        failOpen(QStringLiteral("it cannot be opened (%1)").arg(message), SQLITE_CANTOPEN);
    }
    m_readOnly = mode == OpenMode::ReadOnly;
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, m_busyTimeout);
    sqlite3_progress_handler(m_db, detail::kProgressSteps, &detail::queryProgress, nullptr);
    rc = jet::registerJetFunctions(m_db);
    if (rc != SQLITE_OK)
        failOpen(QStringLiteral("the engine's functions could not be registered"), rc);

    checkLibrary();

    if (mode == OpenMode::ReadWrite) {
        if (sqlite3_db_readonly(m_db, "main") == 1)
            failOpen(QStringLiteral("the file is read-only, so the library could not be changed"),
                     SQLITE_READONLY);
        // The rollback journal is made beside the file at every write.
        const QFileInfo folder(info.absolutePath());
        if (!folder.isWritable())
            failOpen(QStringLiteral("its folder '%1' is read-only, so the library could not be "
                                    "changed")
                         .arg(folder.filePath()),
                     SQLITE_READONLY);
    }
    try {
        exec("PRAGMA synchronous=FULL");
        exec("PRAGMA foreign_keys=OFF");
        exec(kMmapSize);
        exec(kCacheSize);
        if (mode == OpenMode::ReadWrite) {
            // Only WAL persists in the file; a library must use the rollback journal, which also
            // works on network drives.
            StatementPtr stmt = prepare(QByteArrayLiteral("PRAGMA journal_mode"));
            const bool wal =
                step(stmt.get()) &&
                qstricmp(reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 0)),
                         "wal") == 0;
            stmt.reset();
            if (wal)
                exec("PRAGMA journal_mode=DELETE");
        }
    } catch (const DbError &e) {
        failOpen(e.description(), e.code());
    }
    if (mode == OpenMode::ReadWrite)
        keepStatistics();
    m_canonicalPath = canonicalPath(path);
    ++openFiles()[m_canonicalPath];
    qCDebug(lcEngine) << "opened" << path << (m_readOnly ? "read-only" : "read/write");
}

void Connection::checkLibrary()
{
    static const char *const checks[][2] = {
        {"SELECT ID, name, type, linknum, status, comments FROM file LIMIT 1", "file"},
        {"SELECT ParentID, ChildID, delFlag FROM FileRelation LIMIT 1", "FileRelation"},
        {"SELECT BlockID, block FROM block LIMIT 1", "block"},
    };
    // Another program's lock is waited for only briefly here: at start-up each locked library
    // would otherwise hold the window for the whole busy timeout. Later statements wait the
    // busy timeout as usual.
    const int wait = std::min(m_busyTimeout, openCheckWait());
    sqlite3_busy_timeout(m_db, wait);
    for (const auto &check : checks) {
        sqlite3_stmt *stmt = nullptr;
        int rc = sqlite3_prepare_v2(m_db, check[0], -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW || rc == SQLITE_DONE)
                rc = SQLITE_OK;
        }
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(stmt);
        if (rc == SQLITE_OK)
            continue;
        int code = SQLITE_ERROR;
        const QString reason =
            openFailureReason(rc, message, QString::fromLatin1(check[1]), wait, code);
        failOpen(reason, code);
    }
    sqlite3_busy_timeout(m_db, m_busyTimeout);
}

QString Connection::openFailureReason(int rc, const QString &message, const QString &table,
                                      int waitedMs, int &code)
{
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
        code = SQLITE_NOTADB;
        return QStringLiteral("the file is not a library database");
    case SQLITE_CORRUPT:
        code = SQLITE_CORRUPT;
        return QStringLiteral("the database is damaged or truncated (%1)").arg(message);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        code = SQLITE_BUSY;
        return QStringLiteral("it is locked by another program (waited %1 ms)").arg(waitedMs);
    case SQLITE_IOERR:
        code = SQLITE_IOERR;
        return QStringLiteral("the file could not be read (%1)").arg(message);
    case SQLITE_READONLY:
        code = SQLITE_READONLY;
        return QStringLiteral("it holds an unfinished change that needs write access (%1)")
            .arg(message);
    case SQLITE_ERROR:
        code = SQLITE_NOTADB;
        if (table.isEmpty())
            return QStringLiteral("the file is not a library database (%1)").arg(message);
        return QStringLiteral("the file is not a library database (table %1: %2)")
            .arg(table, message);
    default:
        code = rc & 0xff;
        return message;
    }
}

DbError Connection::openFailure(const DbError &readError) const
{
    int code = SQLITE_ERROR;
    const QString reason = openFailureReason(readError.code(), readError.description(), QString(),
                                             m_busyTimeout, code);
    return DbError(QString::fromLatin1(ErrorSource::Connection),
                   QStringLiteral("Cannot open the library '%1': %2.").arg(m_path, reason), code);
}

void Connection::close()
{
    // Result sets first: they hand their statements back.
    while (!m_recordsets.empty())
        m_recordsets.back()->connectionClosing();
    m_cache.clear();
    m_deferred.clear();
    m_seen.clear();
    m_shapes.clear();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        qCDebug(lcEngine) << "closed" << m_path;
    }
    if (!m_canonicalPath.isEmpty()) {
        auto it = openFiles().find(m_canonicalPath);
        if (it != openFiles().end() && --it.value() <= 0)
            openFiles().erase(it);
        m_canonicalPath.clear();
    }
    m_path.clear();
    m_readOnly = false;
    m_transactionDepth = 0;
}

bool Connection::isFileOpen(const QString &path)
{
    return openFiles().value(canonicalPath(path)) > 0;
}

void Connection::setBusyTimeout(int ms)
{
    m_busyTimeout = ms;
    if (m_db)
        sqlite3_busy_timeout(m_db, ms);
}

void Connection::setSqlLog(bool on)
{
    m_logEnabled = on;
}

void Connection::appendLog(const QString &text)
{
    if (m_logEnabled)
        m_log.append(text);
}

QByteArray Connection::translate(const QString &jetSql)
{
    auto it = m_translations.constFind(jetSql);
    if (it != m_translations.constEnd())
        return it.value();
    if (m_translations.size() >= kTranslationCacheSize)
        m_translations.clear();
    QByteArray sql = translateJetSql(jetSql).toUtf8();
    m_translations.insert(jetSql, sql);
    return sql;
}

StatementPtr Connection::prepare(const QByteArray &sqliteSql, bool allowParameters)
{
    if (!m_db)
        throw DbError(QString::fromLatin1(ErrorSource::Connection),
                      QStringLiteral("The connection is closed."), SQLITE_MISUSE);
    requireNoRunningQuery();
    m_deferred.clear();
    for (auto it = m_cache.rbegin(); it != m_cache.rend(); ++it) {
        if (it->first == sqliteSql) {
            StatementPtr stmt = std::move(it->second);
            m_cache.erase(std::next(it).base());
            return stmt;
        }
    }
    sqlite3_stmt *raw = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, sqliteSql.constData(), int(sqliteSql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &raw, &tail);
    StatementPtr stmt(raw);
    if (rc != SQLITE_OK)
        throw engineError(rc);
    if (!stmt)
        throw DbError(QString::fromLatin1(ErrorSource::Engine),
                      QStringLiteral("Invalid SQL statement; expected 'DELETE', 'INSERT', "
                                     "'PROCEDURE', 'SELECT', or 'UPDATE'."),
                      SQLITE_ERROR);
    const qsizetype rest = sqliteSql.size() - (tail - sqliteSql.constData());
    if (rest > 0 && !onlyEmptyStatements(tail, rest))
        throw DbError(QString::fromLatin1(ErrorSource::Engine),
                      QStringLiteral("Characters found after end of SQL statement."), SQLITE_ERROR);
    if (!allowParameters && sqlite3_bind_parameter_count(stmt.get()) > 0)
        throw DbError(QString::fromLatin1(ErrorSource::Engine),
                      QStringLiteral("No value given for one or more required parameters."),
                      SQLITE_ERROR);
    return stmt;
}

void Connection::recycle(const QByteArray &sqliteSql, StatementPtr stmt)
{
    if (!stmt || !m_db)
        return;
    if (queryRunning()) {
        // SQLite is inside a statement: finalised at the next prepare or at close.
        m_deferred.push_back(std::move(stmt));
        return;
    }
    sqlite3_reset(stmt.get());
    // A text is kept from its second use on: the many texts run once (an ID written into
    // them) must not push the ones run over and over out of the cache.
    const size_t key = qHash(sqliteSql);
    if (!m_seen.contains(key)) {
        if (m_seen.size() >= kSeenSize)
            m_seen.clear();
        m_seen.insert(key);
        return; // finalised
    }
    sqlite3_clear_bindings(stmt.get());
    m_cache.emplace_back(sqliteSql, std::move(stmt));
    if (m_cache.size() > kStatementCacheSize)
        m_cache.erase(m_cache.begin());
}

DbError Connection::engineError(int rc) const
{
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return DbError(
            QString::fromLatin1(ErrorSource::Engine),
            QStringLiteral("The library '%1' is locked by another program (waited %2 ms).")
                .arg(m_path)
                .arg(m_busyTimeout),
            SQLITE_BUSY);
    const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
    return DbError(QString::fromLatin1(ErrorSource::Engine), message, primary);
}

bool Connection::step(sqlite3_stmt *stmt)
{
    requireNoRunningQuery();
    detail::QueryStep watch(stmt);
    const int rc = sqlite3_step(stmt);
    const bool stopped = watch.finish();
    if (rc == SQLITE_ROW) {
        // The statement now holds a read transaction until it is reset or done.
        if (!m_releasePosted)
            postIdleRelease();
        return true;
    }
    if (rc == SQLITE_DONE)
        return false;
    DbError error = stopped && (rc & 0xff) == SQLITE_INTERRUPT
                        ? DbError(QString::fromLatin1(ErrorSource::Engine),
                                  QStringLiteral("The query was stopped."), DbError::QueryStopped)
                        : engineError(rc);
    sqlite3_reset(stmt); // ends the statement's read, releasing its lock
    throw error;
}

void Connection::postIdleRelease()
{
    // Without an application there is no event loop to go back to: whoever steps, resets.
    if (!QCoreApplication::instance())
        return;
    m_releasePosted = true;
    QMetaObject::invokeMethod(
        m_idle.get(),
        [this] {
            m_releasePosted = false;
            releaseIdleStatements();
        },
        Qt::QueuedConnection);
}

void Connection::releaseIdleStatements()
{
    if (!m_db)
        return;
    if (queryRunning()) {
        // Events run while SQLite is inside a statement (the busy state's ticks): later. Qt
        // delivers an event posted now at the next round of events, not in this one.
        postIdleRelease();
        return;
    }
    for (Recordset *rs : m_recordsets)
        rs->releaseStatement();
    m_deferred.clear();
    for (sqlite3_stmt *stmt = sqlite3_next_stmt(m_db, nullptr); stmt;
         stmt = sqlite3_next_stmt(m_db, stmt)) {
        if (sqlite3_stmt_busy(stmt))
            qCWarning(lcEngine) << "statement left unfinished, holding the library:"
                                << sqlite3_sql(stmt);
    }
}

qint64 Connection::runWrite(sqlite3_stmt *stmt)
{
    const bool own = sqlite3_get_autocommit(m_db) != 0;
    if (own)
        exec("BEGIN IMMEDIATE");
    try {
        while (step(stmt)) {
        }
        const qint64 changes = sqlite3_changes64(m_db);
        sqlite3_reset(stmt);
        if (own)
            exec("COMMIT");
        return changes;
    } catch (...) {
        sqlite3_reset(stmt);
        if (own && !sqlite3_get_autocommit(m_db)) {
            schemaMayHaveChanged();
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        throw;
    }
}

void Connection::exec(const char *sql)
{
    const QByteArray text(sql);
    StatementPtr stmt = prepare(text);
    try {
        while (step(stmt.get())) {
        }
    } catch (...) {
        recycle(text, std::move(stmt));
        throw;
    }
    recycle(text, std::move(stmt));
}

namespace {
// CREATE, DROP, ALTER: a statement after which the prepared statements may no longer fit. A
// text that begins with a comment counts too (dropping the cache is only a little slower).
bool changesSchema(const QByteArray &sql)
{
    qsizetype i = 0;
    while (i < sql.size() && (sql[i] == ' ' || sql[i] == '\t' || sql[i] == '\n' || sql[i] == '\r'))
        ++i;
    const QByteArrayView rest = QByteArrayView(sql).sliced(i);
    auto startsWith = [&rest](const char *word) {
        const qsizetype n = qsizetype(qstrlen(word));
        return rest.size() >= n && qstrnicmp(rest.data(), word, n) == 0;
    };
    return startsWith("create") || startsWith("drop") || startsWith("alter") || startsWith("--") ||
           startsWith("/*");
}
} // namespace

void Connection::schemaMayHaveChanged()
{
    // A cached statement shows the columns of its last prepare until it is stepped again.
    m_cache.clear();
    m_shapes.clear();
}

qint64 Connection::execute(const QString &jetSql)
{
    appendLog(jetSql);
    const QByteArray sql = translate(jetSql);
    struct SchemaGuard
    {
        Connection *connection;
        bool ddl;
        ~SchemaGuard()
        {
            if (ddl)
                connection->schemaMayHaveChanged();
        }
    } guard{this, changesSchema(sql)};
    StatementPtr stmt = prepare(sql);
    return runToEnd(sql, std::move(stmt));
}

qint64 Connection::executeWithId(const QString &jetPrefix, qint64 id)
{
    appendLog(jetPrefix + QString::number(id));
    // The whole text is translated, the ID as a parameter: a rewrite that looks at what follows
    // (select top N) sees the statement as it runs.
    const QByteArray sql = translate(jetPrefix + QStringLiteral("?1"));
    StatementPtr stmt = prepare(sql, true);
    Q_ASSERT(sqlite3_bind_parameter_count(stmt.get()) == 1);
    sqlite3_bind_int64(stmt.get(), 1, id);
    return runToEnd(sql, std::move(stmt));
}

QString Connection::withIds(const QString &jetTemplate, std::initializer_list<qint64> ids)
{
    QString text;
    text.reserve(jetTemplate.size() + qsizetype(ids.size()) * 20);
    for (qsizetype i = 0; i < jetTemplate.size(); ++i) {
        const QChar c = jetTemplate.at(i);
        if (c == u'?' && i + 1 < jetTemplate.size()) {
            const int n = jetTemplate.at(i + 1).digitValue();
            if (n >= 1 && size_t(n) <= ids.size()) {
                text += QString::number(*(ids.begin() + (n - 1)));
                ++i;
                continue;
            }
        }
        text += c;
    }
    return text;
}

qint64 Connection::executeWithIds(const QString &jetTemplate, std::initializer_list<qint64> ids)
{
    if (m_logEnabled)
        appendLog(withIds(jetTemplate, ids));
    const QByteArray sql = translate(jetTemplate);
    StatementPtr stmt = prepare(sql, true);
    if (sqlite3_bind_parameter_count(stmt.get()) != int(ids.size())) {
        recycle(sql, std::move(stmt));
        throw DbError(
            QString::fromLatin1(ErrorSource::Engine),
            QStringLiteral("The statement takes another number of IDs: %1").arg(jetTemplate),
            SQLITE_MISUSE);
    }
    int index = 0;
    for (const qint64 id : ids)
        sqlite3_bind_int64(stmt.get(), ++index, id);
    return runToEnd(sql, std::move(stmt));
}

qint64 Connection::runToEnd(const QByteArray &sql, StatementPtr stmt)
{
    const qint64 before = sqlite3_total_changes64(m_db);
    try {
        if (sqlite3_stmt_readonly(stmt.get())) {
            while (step(stmt.get())) {
            }
        } else {
            runWrite(stmt.get());
        }
    } catch (...) {
        recycle(sql, std::move(stmt));
        throw;
    }
    recycle(sql, std::move(stmt));
    return sqlite3_total_changes64(m_db) - before;
}

bool Connection::returnsRows(const QString &jetSql)
{
    const QByteArray sql = translate(jetSql);
    StatementPtr stmt = prepare(sql);
    const bool rows = sqlite3_column_count(stmt.get()) > 0 && sqlite3_stmt_readonly(stmt.get());
    recycle(sql, std::move(stmt));
    return rows;
}

QStringList Connection::tableNames()
{
    const QByteArray sql("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                         "substr(name, 1, 7) <> 'sqlite_' ORDER BY rowid");
    StatementPtr stmt = prepare(sql);
    QStringList names;
    try {
        while (step(stmt.get()))
            names << QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 0)));
    } catch (...) {
        recycle(sql, std::move(stmt));
        throw;
    }
    recycle(sql, std::move(stmt));
    return names;
}

void Connection::begin()
{
    exec("BEGIN IMMEDIATE");
}

void Connection::commit()
{
    exec("COMMIT");
}

void Connection::rollback()
{
    if (inTransaction()) {
        schemaMayHaveChanged(); // the rollback may undo a CREATE or DROP
        exec("ROLLBACK");
    }
}

bool Connection::inTransaction() const
{
    return m_db && !sqlite3_get_autocommit(m_db);
}

std::shared_ptr<const RecordsetShape> Connection::cachedShape(const QString &key) const
{
    return m_shapes.value(key);
}

void Connection::cacheShape(const QString &key, std::shared_ptr<const RecordsetShape> shape)
{
    if (m_shapes.size() >= kTranslationCacheSize)
        m_shapes.clear();
    m_shapes.insert(key, std::move(shape));
}

void Connection::attach(Recordset *rs)
{
    m_recordsets.push_back(rs);
}

void Connection::detach(Recordset *rs)
{
    m_recordsets.erase(std::remove(m_recordsets.begin(), m_recordsets.end(), rs),
                       m_recordsets.end());
}

} // namespace zelvik::db
