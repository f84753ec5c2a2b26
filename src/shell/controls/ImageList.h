#pragma once
// ImageList: pictures by key, as the tree and the list show them (`imgsmall`, `imglarg`).
// The fixed keys ("lib", "vclosed" ...) are filled by makeStandardSmallImages() /
// makeStandardLargeImages() (StandardImages.h); file-type icons are added under "*." + extension
// by the item list the first time a key is missing.
//
// A control given an ImageList keeps a pointer to it: the list must outlive the control, or be
// replaced first. Images are only ever added (never replaced), so an image a control shows stays
// valid. Threading: user-interface thread only.

#include <QHash>
#include <QIcon>
#include <QSize>
#include <QString>
#include <QStringList>

namespace zelvik {

class ImageList
{
public:
    // `imageSize` is the size the controls draw the images at (16x16 small, 32x32 large).
    explicit ImageList(QSize imageSize = QSize(16, 16));

    // Adds `picture` under `key` (a QPixmap converts to QIcon). Throws ControlError KeyNotUnique
    // when the key is already present, InvalidKey when it is empty; the list is then unchanged.
    void Add(const QString &key, const QIcon &picture);

    // The image under `key`. Throws ControlError ElementNotFound (35601) when absent.
    QIcon ListImages(const QString &key) const;

    // Whether `key` is present (never throws); keys compare exactly (case-sensitive).
    bool contains(const QString &key) const { return m_images.contains(key); }
    // The image under `key`, or a null QIcon when absent (for painting).
    QIcon iconOrNull(const QString &key) const { return m_images.value(key); }

    int Count() const { return int(m_images.size()); }
    QStringList keys() const { return m_order; } // in order of addition
    QSize imageSize() const { return m_imageSize; }

private:
    QSize m_imageSize;
    QHash<QString, QIcon> m_images;
    QStringList m_order;
};

} // namespace zelvik
