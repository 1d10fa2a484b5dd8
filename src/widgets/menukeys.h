#pragma once
// Shift+F10 and the Menu key open a list's pop-up menu at its current row, as a right click
// on that row does. Qt 6.4 on X11 and Wayland turns neither key into a pop-up request by
// itself, so the list asks for one.
//
//     MenuKeys::install(view);

class QAbstractItemView;

namespace MenuKeys {

void install(QAbstractItemView *view);

} // namespace MenuKeys
