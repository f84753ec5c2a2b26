#include "shell/controls/StandardImages.h"

#include <QApplication>
#include <QStyle>

namespace zelvik {

namespace {

struct StandardImage
{
    const char *key;
    const char *themeName; // freedesktop icon name, tried first
    QStyle::StandardPixmap fallback;
};

// The pictures behind the fixed keys: "lib" a library (a drive), "vclosed" / "vopen" a collection
// closed / open, "search" a saved query, "recycle" / "recycle_c" the recycle bin empty / full,
// "note" a note, "drag" the importer's drop target, "lt" a plain list entry.
constexpr StandardImage Images[] = {
    {"recycle", "user-trash", QStyle::SP_TrashIcon},
    {"note", "text-x-generic", QStyle::SP_FileIcon},
    {"vclosed", "folder", QStyle::SP_DirClosedIcon},
    {"recycle_c", "user-trash-full", QStyle::SP_TrashIcon},
    {"search", "system-search", QStyle::SP_FileDialogContentsView},
    {"vopen", "folder-open", QStyle::SP_DirOpenIcon},
    {"lib", "drive-harddisk", QStyle::SP_DriveHDIcon},
    {"drag", "go-down", QStyle::SP_ArrowDown},
    {"lt", "view-list-details", QStyle::SP_FileDialogListView},
};

QIcon pictureFor(const char *key)
{
    for (const StandardImage &image : Images) {
        if (qstrcmp(image.key, key) == 0) {
            const QIcon fallback = QApplication::style()->standardIcon(image.fallback);
            return QIcon::fromTheme(QLatin1String(image.themeName), fallback);
        }
    }
    Q_ASSERT_X(false, "pictureFor", key);
    return {};
}

ImageList makeList(QSize size, std::initializer_list<const char *> keys)
{
    ImageList list(size);
    for (const char *key : keys)
        list.Add(QLatin1String(key), pictureFor(key));
    return list;
}

} // namespace

ImageList makeStandardSmallImages()
{
    return makeList(QSize(16, 16), {"recycle", "note", "vclosed", "recycle_c", "search", "vopen",
                                    "lib", "drag", "lt"});
}

ImageList makeStandardLargeImages()
{
    return makeList(QSize(32, 32),
                    {"lib", "note", "recycle", "recycle_c", "search", "vopen", "vclosed", "lt"});
}

} // namespace zelvik
