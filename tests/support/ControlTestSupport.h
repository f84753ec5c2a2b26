#pragma once
// Helpers for tests of the controls and the windows: the controls' errors, the open label
// editor, a menu's entries.

#include "shell/controls/ControlError.h"

#include <QAbstractItemView>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QStringList>
#include <QtTest>

// Runs `expr` and expects it to throw ControlError with `expectedNumber`.
#define EXPECT_CONTROL_ERROR(expr, expectedNumber)                                                 \
    do {                                                                                           \
        try {                                                                                      \
            expr;                                                                                  \
            QFAIL("no ControlError from: " #expr);                                                 \
        } catch (const zelvik::ControlError &e) {                                                  \
            QCOMPARE(e.number(), int(expectedNumber));                                             \
        }                                                                                          \
    } while (false)

namespace zelvik::test {

// The open label editor of `view`, or null.
inline QLineEdit *openEditor(QAbstractItemView *view)
{
    for (QLineEdit *edit : view->viewport()->findChildren<QLineEdit *>()) {
        if (edit->isVisible())
            return edit;
    }
    return nullptr;
}

// The entries of `menu` in order as their captions, a separator as "-".
inline QStringList menuTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// The entries of `menu` in order as their object names, a separator as "-".
inline QStringList menuNames(const QMenu *menu)
{
    QStringList names;
    for (const QAction *action : menu->actions())
        names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    return names;
}

} // namespace zelvik::test
