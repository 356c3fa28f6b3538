#pragma once

namespace tv {

// Registers the commands of the menus and tool buttons with the main window; called once
// before the main window is built.
void RegisterCommands();

}  // namespace tv
