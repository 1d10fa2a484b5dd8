#pragma once

class TMAIN;

namespace ChildWindows {

// Connects the main window's menu items to the program's windows and commands.
void registerAll(TMAIN &mainWindow);

} // namespace ChildWindows
