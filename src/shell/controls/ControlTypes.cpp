/*
 * Translates Qt's keys, modifiers, mouse buttons and positions into the numbers that the controls'
 * events carry. The functions keep no state; mouseEventCodesOf() combines the button and modifier
 * translations with a conversion from pixels to twips.
 */
#include "shell/controls/ControlTypes.h"

#include "shell/controls/Twips.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace zelvik {

// Digits, letters and F1 to F12 are runs of consecutive values in Qt too, so an offset is enough:
// C is 65 + 2 = 67 and F5 is 112 + 4 = 116. Other keys need the table.
int keyCodeOf(const QKeyEvent &event)
{
    const int key = event.key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return 48 + (key - Qt::Key_0);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 65 + (key - Qt::Key_A);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return KeyCode::F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return KeyCode::Back;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab; both give Tab, and the shift state tells them apart.
    case Qt::Key_Backtab:
        return KeyCode::Tab;
    case Qt::Key_Return:
    // Qt uses Enter for the keypad key and Return for the main one; handlers see a single code.
    case Qt::Key_Enter:
        return KeyCode::Return;
    case Qt::Key_Shift:
        return KeyCode::Shift;
    case Qt::Key_Control:
        return KeyCode::Control;
    case Qt::Key_Alt:
        return KeyCode::Menu;
    case Qt::Key_Escape:
        return KeyCode::Escape;
    case Qt::Key_Space:
        return KeyCode::Space;
    case Qt::Key_PageUp:
        return KeyCode::PageUp;
    case Qt::Key_PageDown:
        return KeyCode::PageDown;
    case Qt::Key_End:
        return KeyCode::End;
    case Qt::Key_Home:
        return KeyCode::Home;
    case Qt::Key_Left:
        return KeyCode::Left;
    case Qt::Key_Up:
        return KeyCode::Up;
    case Qt::Key_Right:
        return KeyCode::Right;
    case Qt::Key_Down:
        return KeyCode::Down;
    case Qt::Key_Insert:
        return KeyCode::Insert;
    case Qt::Key_Delete:
        return KeyCode::Delete;
    default:
        return 0;
    }
}

// The bits add up, so Ctrl+Shift gives 3. Other modifiers, such as Meta, are ignored.
int shiftStateOf(Qt::KeyboardModifiers modifiers)
{
    int state = 0;
    if (modifiers & Qt::ShiftModifier)
        state |= ShiftState::Shift;
    if (modifiers & Qt::ControlModifier)
        state |= ShiftState::Ctrl;
    if (modifiers & Qt::AltModifier)
        state |= ShiftState::Alt;
    return state;
}

int mouseButtonCodeOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return MouseButtonCode::Left;
    case Qt::RightButton:
        return MouseButtonCode::Right;
    case Qt::MiddleButton:
        return MouseButtonCode::Middle;
    default:
        return 0;
    }
}

MouseEventCodes mouseEventCodesOf(const QMouseEvent &event, const QWidget *viewport)
{
    // The position is rounded to whole pixels before conversion. It is relative to the widget that
    // received the event, so that widget should be the viewport passed in.
    const QPoint p = event.position().toPoint();
    return {mouseButtonCodeOf(event.button()), shiftStateOf(event.modifiers()),
            pixelsToTwipsX(p.x(), viewport), pixelsToTwipsY(p.y(), viewport)};
}

} // namespace zelvik
