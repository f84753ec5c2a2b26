#pragma once
// ControlError: what the tree, list and image list controls throw when asked for something they
// do not hold (a missing key or position), or told to do something that would break them (a
// second item with a key already in use, a node moved below itself). The control is left exactly
// as it was before the failing call, so a caller can catch, repair and retry.

#include <QByteArray>
#include <QString>
#include <exception>

namespace zelvik {

class ControlError : public std::exception
{
public:
    // The numbers callers test for. The item list catches ElementNotFound (35601) from an icon
    // assignment to fetch a missing file-type icon, add it and retry.
    enum Number : int {
        IndexOutOfBounds = 35600,    // a position (from 1) outside 1..Count
        ElementNotFound = 35601,     // a key no element has, or a handle to a removed element
        KeyNotUnique = 35602,        // a second element with a key already in use
        InvalidKey = 35603,          // an empty key where a key is required (ImageList::Add)
        WouldIntroduceCycle = 35614, // new parent is the node itself or one of its descendants
    };

    // `source` names the control kind ("TreeView", "ListView", "ImageList"), for the program's
    // "source->description" messages.
    ControlError(Number number, const QString &source);
    ControlError(int number, const QString &source, const QString &description);

    int number() const noexcept { return m_number; }
    QString source() const { return m_source; }
    QString description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

    // The fixed description of a number: "Element not found", "Key is not unique in collection",
    // "Index out of bounds", "Invalid key", "This would introduce a cycle".
    static QString standardDescription(int number);

private:
    int m_number;
    QString m_source;
    QString m_description;
    QByteArray m_what;
};

} // namespace zelvik
