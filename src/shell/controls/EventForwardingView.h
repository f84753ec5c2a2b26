#pragma once
// EventForwardingView: a Qt item view that lets its control see the user's key and mouse events
// before the view handles them (the controls report them as their own events), learn when a key
// has been handled (the tree compares the selection before and after), and learn when a label
// editor has closed, whichever way it closed (the view also closes editors itself, without the
// delegate's signal). The callbacks are set once by the owning control.
//
// The editor passes the keys it does not use (Enter among them) on to the view, so keyDown and
// keyUp also see keys typed into an open editor; editing() tells them apart.

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <functional>

namespace zelvik {

template <class Base> class EventForwardingView : public Base
{
public:
    using Base::Base;

    std::function<void(QKeyEvent &)> keyDown;
    std::function<void(QKeyEvent &)> keyUp;
    std::function<void()> keyHandled;
    std::function<void(QMouseEvent &)> mouseDown;
    std::function<void(QMouseEvent &)> mouseUp;
    std::function<void(QMouseEvent &)> mouseDoubleClick;
    std::function<void()> editorClosed;

    // Whether a label editor is open (key events that reach the view then came from it).
    bool editing() const { return this->state() == QAbstractItemView::EditingState; }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (keyDown)
            keyDown(*event);
        Base::keyPressEvent(event);
        if (keyHandled)
            keyHandled();
    }
    void keyReleaseEvent(QKeyEvent *event) override
    {
        if (keyUp)
            keyUp(*event);
        Base::keyReleaseEvent(event);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (mouseDown)
            mouseDown(*event);
        Base::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (mouseUp)
            mouseUp(*event);
        Base::mouseReleaseEvent(event);
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (mouseDoubleClick)
            mouseDoubleClick(*event);
        Base::mouseDoubleClickEvent(event);
    }
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        Base::closeEditor(editor, hint);
        if (editorClosed)
            editorClosed();
    }
};

} // namespace zelvik
