/*
 * Trims and restores the trailing empty element of split lists, and reorders a check-box list by
 * exchanging what two entries hold, not by moving the entries.
 */
#include "metadata/FieldChooser.h"

#include "shell/controls/ListView.h"

namespace zelvik::choosers {

QStringList usedElements(const QStringList &list)
{
    return list.isEmpty() ? QStringList() : list.first(list.size() - 1);
}

QStringList withEndMark(QStringList elements)
{
    elements << QString();
    return elements;
}

int moveEntry(ListView &list, int index, int step)
{
    const int other = index + step;
    if (index < 1 || index > list.Count() || other < 1 || other > list.Count())
        return index;
    const ListItem a = list.ListItems(index);
    const ListItem b = list.ListItems(other);
    // The first entry's values are kept before the writes below replace them. With index 3 and
    // step -1, entry 3's values end up in entry 2, and 2 is returned.
    const QString text = a.Text();
    const QString tag = a.Tag();
    const bool checked = a.Checked();
    a.setText(b.Text());
    a.setTag(b.Tag());
    a.setChecked(b.Checked());
    b.setText(text);
    b.setTag(tag);
    b.setChecked(checked);
    list.setSelectedItem(b);
    b.EnsureVisible();
    return other;
}

} // namespace zelvik::choosers
