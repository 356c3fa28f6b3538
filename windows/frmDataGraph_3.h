#pragma once
// The channel-merge window, window set 3: up to three single-channel CSV files of one model
// family laid side by side on one time axis. It is the graph window with number 3 (its legend,
// zoom and scroller handlers serve it unchanged) plus the file buttons, the combine and its
// own reader of the channel files.
#include <QPushButton>
#include <array>
#include <cstdint>
#include <optional>

#include "datetime.h"
#include "frmDataGraph_1.h"

namespace tv {

class frmDataDigital_3;
class LoadGuard;

class frmDataGraph_3 : public frmDataGraph_1 {
    Q_OBJECT
  public:
    explicit frmDataGraph_3(QMdiArea* area);

    void Unload() override;

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_Unload() override;
    void Command1_Click(int index);
    void file_open_Click();
    void Command4_Click();
    void Command3_Click();

    // The file buttons "File #1" to "File #3". The print-preview exit button of the graph
    // window stays reachable as GraphWindowFace::Command1.
    ControlArray<QPushButton> Command1;
    VbLabel* Label2 = nullptr;
    QPushButton* file_open = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command3 = nullptr;

  private:
    // What the scan of a combine found of one channel file; empty for a file not chosen.
    struct ChannelFile {
        int64_t count = 0;
        QString code;
        std::optional<DateTime> first, last;  // the times that bound the file on the axis
    };

    void ScanCombineFiles();
    // False when the combine was cancelled ("Clear", "Exit") while it read.
    bool LoadCombineFiles(LoadGuard& combine);
    void ShowLegendItems(int first, int last, bool on);
    void SetCombineButtonsEnabled(bool on);
    void CombineAfterTheLoads(uint64_t loads, uint64_t generation);
    frmDataDigital_3* Table() const;

    std::array<ChannelFile, 3> files_;
    bool combineWaits_ = false;  // pressed while a file loads: runs once the load has ended
    uint64_t generation_ = 0;    // moves on when a running combine must stop
    uint64_t loads_ = 0;         // loads of the window so far
};

}  // namespace tv
