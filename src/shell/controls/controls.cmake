# The tree and list controls, their models and the image lists.
target_sources(zelvik_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ColumnHeader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ControlError.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ControlTypes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EventForwardingView.h
    ${CMAKE_CURRENT_LIST_DIR}/ImageList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LabelEditDelegate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ListItem.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ListKeyTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ListModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ListSort.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ListView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StandardImages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextArena.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TreeModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TreeNode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TreeView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Twips.cpp
)
