/*
 * Keeps icons in a hash for lookup by key, with a separate list recording the order of addition.
 */
#include "shell/controls/ImageList.h"

#include "shell/controls/ControlError.h"

namespace zelvik {

namespace {
const QString Source = QStringLiteral("ImageList");
}

ImageList::ImageList(QSize imageSize) : m_imageSize(imageSize) {}

void ImageList::Add(const QString &key, const QIcon &picture)
{
    if (key.isEmpty())
        throw ControlError(ControlError::InvalidKey, Source);
    // Both checks come before any change; inserting a present key would replace its icon and list
    // the key twice in m_order.
    if (m_images.contains(key))
        throw ControlError(ControlError::KeyNotUnique, Source);
    m_images.insert(key, picture);
    m_order.append(key);
}

QIcon ImageList::ListImages(const QString &key) const
{
    const auto it = m_images.constFind(key);
    if (it == m_images.cend())
        throw ControlError(ControlError::ElementNotFound, Source);
    return *it;
}

} // namespace zelvik
