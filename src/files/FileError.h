#pragma once
// A failure of a file system operation of the stored-files subsystem (copying a file into a
// library's temporary directory, listing a folder, flushing a copy). Like db::DbError it carries
// a source and a description; messages show source + "->" + description. systemError() is the
// system's error number (errno) where the failure came from a system call, else 0, so that callers
// can tell a full disk (ENOSPC) from other failures.

#include <QByteArray>
#include <QString>
#include <exception>

namespace zelvik::files {

class FileError : public std::exception
{
public:
    // The source text of every FileError of the import.
    static constexpr char ImportSource[] = "Import";

    FileError(QString source, QString description, int systemError = 0)
        : m_source(std::move(source)), m_description(std::move(description)),
          m_what((m_source + QStringLiteral("->") + m_description).toUtf8()),
          m_systemError(systemError)
    {
    }

    QString source() const { return m_source; }
    QString description() const { return m_description; }
    int systemError() const { return m_systemError; }
    QString message() const { return m_source + QStringLiteral("->") + m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_source;
    QString m_description;
    QByteArray m_what;
    int m_systemError;
};

} // namespace zelvik::files
