#pragma once
// Opening items of the main window's item list: an imported file opens its stored copy (never its
// source) with the desktop's application; a collection, saved query or recycle bin is entered
// (its tree node selected and listed as a click would); a note opens in the note editor
// (OpenContext::openNote).
//
// The functions work on what an OpenContext gives them and report to the user through Prompts;
// none throws. Threading: user-interface thread only.

#include <QString>
#include <functional>

namespace zelvik {

class LibraryRegister;
class ListItem;
class TreeNode;
class TreeView;

namespace db {
class Recordset;
}

namespace files {

// What opening uses of the main window; everything must outlive the call.
struct OpenContext
{
    const LibraryRegister &libraries; // the database path of the item's library
    TreeView &tree;                   // the node an entered item selects
    db::Recordset *rs;                // the list's result set, in which the item's row is found
    // Lists a node as a click on it would (the window's node selection).
    std::function<void(const TreeNode &)> selectNode;
    // Opens the note of an item key in the note editor.
    std::function<void(const QString &)> openNote;
};

// How an item is being opened. DoubleClick: "FIL" opens the file, "NOT" the note, "GRO", "SER"
// and "REC" enter the node, other tags do nothing. OpenCommand ("Open" of the item menu, Enter):
// "FIL" opens the file, "NOT" the note, every other tag enters the node.
enum class OpenWay { DoubleClick, OpenCommand };

// Opens `item` (a list item of the main window's list; nothing for a null item) as `way` says.
void openItem(const OpenContext &context, const ListItem &item, OpenWay way);

// Opens the stored copy of the file item named by `itemKey`: "ERR" (OK, no icon) when rs holds
// no rows, or when the item is not among them; nothing for ext "note"; the warning
// "Lost file with name '" + path + "'" (title "Warning", error icon) when the copy is missing,
// after which the path is still handed to the desktop (APIStuff::openPathOrWarn, which warns
// when the desktop cannot open it).
void openStoredFile(const OpenContext &context, const QString &itemKey);

// Enters the node whose key is the first two words of `itemKey`: selects it in the tree, lists
// it (OpenContext::selectNode) and scrolls it into view. Nothing when the tree has no such node.
void enterNode(const OpenContext &context, const QString &itemKey);

} // namespace files
} // namespace zelvik
