#pragma once
#include <QIcon>

namespace tv {

// The pictures of the 15 tool buttons, drawn by the program itself.
QIcon ToolPicture(int index);

}  // namespace tv
