#pragma once

#include <functional>

class QApplication;
class TMAIN;

namespace Startup {

// Start-up from the lock to the message loop; returns the program's exit code.
// `registerWindows` connects the menu items to the windows of the program.
int run(QApplication &app, const std::function<void(TMAIN &)> &registerWindows);

} // namespace Startup
