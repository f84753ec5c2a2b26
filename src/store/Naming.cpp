#include "store/Naming.h"
#include "shell/services/Val.h"
#include "store/engine/DbError.h"

#include <QFile>
#include <QStringList>
#include <sqlite3.h>

#include <algorithm>
#include <iterator>

namespace zelvik::myDB {

namespace {

const QStringView IdWord = u"ID ";

// The longest file name, in bytes, of the file systems a library lives on (NAME_MAX).
constexpr qsizetype MaxStoredNameBytes = 255;

db::DbError keyError(const QString &description, int code)
{
    return db::DbError(QString::fromLatin1(db::ErrorSource::MyDB), description, code);
}

// The decimal digits of `value` (with its sign), written backwards from `end`; returns where
// they begin. 20 characters hold every 64-bit value.
char16_t *writeDecimal(char16_t *end, qint64 value)
{
    quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    do {
        *--end = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--end = u'-';
    return end;
}

char16_t *append(char16_t *out, QStringView text)
{
    std::copy(text.utf16(), text.utf16() + text.size(), out);
    return out + text.size();
}

// libIdx + "ID " + itemId [+ " " + parentId], sized exactly before it is written.
QString buildKey(qint16 libIdx, QStringView itemId, const QStringView *parentId)
{
    char16_t digits[8];
    char16_t *const digitsEnd = digits + std::size(digits);
    const char16_t *first = writeDecimal(digitsEnd, libIdx);
    const QStringView index(first, digitsEnd - first);
    qsizetype size = index.size() + IdWord.size() + itemId.size();
    if (parentId)
        size += 1 + parentId->size();
    QString key(size, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(key.data());
    out = append(out, index);
    out = append(out, IdWord);
    out = append(out, itemId);
    if (parentId) {
        *out++ = u' ';
        append(out, *parentId);
    }
    return key;
}

} // namespace

KeyParts SplitKey(const QString &key)
{
    const QStringList words = key.split(u' ');
    if (words.size() < 2)
        throw keyError(QStringLiteral("SplitKey: the key '%1' has fewer than two words.").arg(key),
                       SQLITE_MISUSE);
    const qint64 index = ValInt(words[0]);
    if (index < -32768 || index > 32767)
        throw keyError(QStringLiteral("SplitKey: overflow in the library index of '%1'.").arg(key),
                       SQLITE_RANGE);
    KeyParts parts;
    parts.libIdx = qint16(index);
    parts.itemId = words[1];
    if (words.size() > 2)
        parts.parentId = words[2];
    return parts;
}

QString NodeKey(qint16 libIdx, QStringView itemId)
{
    return buildKey(libIdx, itemId, nullptr);
}

QString NodeKey(qint16 libIdx, qint64 itemId)
{
    char16_t digits[24];
    char16_t *const end = digits + std::size(digits);
    const char16_t *first = writeDecimal(end, itemId);
    return buildKey(libIdx, QStringView(first, end - first), nullptr);
}

QString ItemKey(qint16 libIdx, QStringView itemId, QStringView parentId)
{
    return buildKey(libIdx, itemId, &parentId);
}

QString NodeKeyOf(QStringView key)
{
    const qsizetype first = key.indexOf(u' ');
    if (first < 0)
        return {};
    const qsizetype second = key.indexOf(u' ', first + 1);
    return (second < 0 ? key : key.left(second)).toString();
}

QString TempDir(const QString &databasePath)
{
    return databasePath + QStringLiteral("_tmp");
}

QString StoredCopyName(QStringView id, QStringView ext)
{
    // Blanks around the extension are no part of the name: readers have always trimmed them.
    while (!ext.isEmpty() && ext.front() == u' ')
        ext = ext.sliced(1);
    while (!ext.isEmpty() && ext.back() == u' ')
        ext.chop(1);
    QString name;
    name.reserve(id.size() + 1 + ext.size());
    name.append(id);
    if (ext.isEmpty())
        return name;
    name.append(u'.').append(ext);
    if (QFile::encodeName(name).size() <= MaxStoredNameBytes)
        return name;

    // Too long for the file system (a 255-byte source name with a long extension): keep the
    // extension's leading characters, whole, as far as they fit.
    qsizetype budget = MaxStoredNameBytes - QFile::encodeName(id.toString()).size() - 1;
    qsizetype kept = 0;
    while (kept < ext.size()) {
        const bool pair =
            ext[kept].isHighSurrogate() && kept + 1 < ext.size() && ext[kept + 1].isLowSurrogate();
        const qsizetype units = pair ? 2 : 1;
        const qsizetype bytes = QFile::encodeName(ext.sliced(kept, units).toString()).size();
        if (bytes > budget)
            break;
        budget -= bytes;
        kept += units;
    }
    name.truncate(id.size() + (kept > 0 ? 1 + kept : 0));
    return name;
}

QString StoredCopyPath(const QString &databasePath, QStringView id, QStringView ext)
{
    return TempDir(databasePath) + u'/' + StoredCopyName(id, ext);
}

} // namespace zelvik::myDB
