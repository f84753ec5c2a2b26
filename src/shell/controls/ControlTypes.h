#pragma once
// Small types shared by the tree and list controls: the codes they report in their key and mouse
// events, so that handlers compare with the numbers the program's rules are written in (Enter 13,
// Backspace 8, Delete 46; shift state bits Shift 1, Ctrl 2, Alt 4; buttons left 1, right 2,
// middle 4), and the label editing mode.

#include <Qt>

class QKeyEvent;
class QMouseEvent;
class QWidget;

namespace zelvik {

namespace KeyCode {
enum : int {
    Back = 8,
    Tab = 9,
    Return = 13,
    Shift = 16,
    Control = 17,
    Menu = 18, // Alt
    Escape = 27,
    Space = 32,
    PageUp = 33,
    PageDown = 34,
    End = 35,
    Home = 36,
    Left = 37,
    Up = 38,
    Right = 39,
    Down = 40,
    Insert = 45,
    Delete = 46,
    // '0'..'9' are 48..57, 'A'..'Z' are 65..90 (letters always upper case), F1..F12 are 112..123.
    F1 = 112,
    F2 = 113,
};
} // namespace KeyCode

namespace ShiftState {
enum : int { Shift = 1, Ctrl = 2, Alt = 4 };
}

namespace MouseButtonCode {
enum : int { Left = 1, Right = 2, Middle = 4 };
}

// Automatic: a click on the text of the selected element (or F2) starts editing it.
// Manual: only StartLabelEdit() does.
enum class LabelEditMode { Automatic = 0, Manual = 1 };

// How a list column sorts: Text by the shown texts (without regard to case), Number by the value
// each item gives the column (ListItem::setSortValue), items without one before every number.
enum class ColumnSortKind { Text = 0, Number = 1 };

// The key code of a key event as listed above; 0 for a key without a code here.
int keyCodeOf(const QKeyEvent &event);
// Bits of ShiftState for the held modifiers.
int shiftStateOf(Qt::KeyboardModifiers modifiers);
// The MouseButtonCode of one button; 0 for other buttons.
int mouseButtonCodeOf(Qt::MouseButton button);

// What the controls' MouseDown / MouseUp events report for a mouse event on `viewport`: the
// button code, the shift state and the position in twips from the viewport's top left.
struct MouseEventCodes
{
    int button = 0;
    int shift = 0;
    int x = 0;
    int y = 0;
};
MouseEventCodes mouseEventCodesOf(const QMouseEvent &event, const QWidget *viewport);

} // namespace zelvik
