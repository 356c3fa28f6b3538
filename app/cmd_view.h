#pragma once
// The view commands (style, line width, grid density, language) and the tool bar's own
// commands (style toggle, graph and table window, whole file, time search, channel merge,
// splitter start).
#include "vbcontrols.h"

namespace tv {

class MainForm;

// The graph frame and plot-area colour the style commands give the dark or bright style.
VbColor StyleFrameColor(bool dark);

// Bright and dark style of the current set's graph window.
void MV_Style_1_Click();
void MV_Style_2_Click();
// Plot line width 1, 2 or 3 of the current set's graph window.
void MVL_Normal_Click();
void MVL_Middle_Click();
void MVL_Thick_Click();
// Grid density of the first Y axis and of the time axis of the current set's graph window.
void MY_standard_Click();
void MY_Dense1_Click();
void MY_Dense2_Click();
void MX_Standard_Click();
void MX_Dense1_Click();
void MX_Dense2_Click();
// Language of the whole viewer; re-texts the menus and window sets 1 and 2.
void MV_Language_KOR_Click(MainForm& main);
void MV_Language_ENG_Click(MainForm& main);
void MV_Language_CHR_Click(MainForm& main);

// Time search: the dialog needs the absolute time axis of the current set.
void MT_DataFind_Click(MainForm& main);

void RegisterViewCommands();

}  // namespace tv
