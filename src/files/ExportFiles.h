#pragma once
// The export's files on the disk: each is written as an anonymous file (O_TMPFILE) or under a
// hidden part name, flushed, and only then given its final name, so that a partial file never
// appears under it. Internal to the exporter (Exporter.cpp); errors are thrown as Failed or
// returned as errno values, as each function says.

#include "files/Exporter.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <vector>

namespace zelvik::db {
class FaultInjector;
}

namespace zelvik::files {

Q_DECLARE_LOGGING_CATEGORY(lcExporter)

namespace exportfiles {

// Thrown inside the exporter only; exportItem() turns it into failure().
struct Failed
{
    ExportFailure failure;
};

[[noreturn]] void fail(const QString &path, int error);

QString text(const QByteArray &native); // a native path as text

// write() until all of `data` is written; false with errno set on a failure.
bool writeAll(int fd, const char *data, qsizetype size);

// lstat: a dangling symbolic link exists too (replacing it must not write through it).
bool entryExists(const QByteArray &path);

// A file being written, open: either anonymous (O_TMPFILE, no name until it is linked to its
// final one) or under a hidden part name, and the name it is to get. An anonymous file makes one
// directory entry where a part file makes two (its creation and the rename), and it has no name
// a crash could leave behind.
struct Part
{
    int fd = -1;
    QByteArray partPath; // empty for an anonymous file
    QByteArray finalPath;
    bool anonymous = false;
    bool mayReplace = false; // an existing file at finalPath may be replaced (asked, or a note)
};

// Creates the file that is to become `finalPath` and returns it open: anonymous in its folder
// where the file system can, else under a new part name. Throws Failed.
Part createPart(const QByteArray &finalPath, bool mayReplace);

// Puts the flushed part under its final name. Returns 0 or the errno of the failure; the part
// stays as it was then (dropPart() removes it).
int placePart(Part &part);

// Closes the part and removes its part name, if it has one.
void dropPart(Part &part);

// Copies the open file `in` into the part's descriptor `out`. Returns 0 or the errno.
int copyInto(int in, int out);

// Flush then rename each part, in order; counts each placed one. On a failure the remaining
// parts (the failing one included) are removed and Failed is thrown.
void placeAll(std::vector<Part> &parts, db::FaultInjector *faults, qint64 &placed);

} // namespace exportfiles

} // namespace zelvik::files
