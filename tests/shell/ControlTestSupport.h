#pragma once
// Helpers shared by the tree and list control tests.

#include "shell/controls/ControlError.h"

#include <QAbstractItemView>
#include <QLineEdit>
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

} // namespace zelvik::test
