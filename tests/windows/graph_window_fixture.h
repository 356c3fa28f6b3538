#pragma once
// A graph window of set 1 for tests of its handlers: a program folder of its own with the
// shipped resources and English texts, a stand-in main window, and records written into the
// set's columns directly, then handed to the graph as the CSV reader hands them over (for a
// CSV file) or as the binary readers draw them.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include "csvload.h"
#include "cwgraph.h"
#include "cwslide.h"
#include "faces.h"
#include "frmDataGraph_1.h"
#include "language.h"
#include "modDefine.h"
#include "msgbox.h"
#include "program_folder.h"
#include "qt_print.h"
#include "settings.h"
#include "test_app.h"

namespace tv::test {

// Menu items and tool buttons made on first use; nothing else of a main window.
class StandInMain : public MainWindowFace {
  public:
    QWidget* Window() override { return &window_; }
    MenuItem& Menu(const QString& name) override { return Item(name); }
    MenuItem& ToolButton(int index) override { return Item(QString("Button%1").arg(index)); }
    QString StatusPanel1() const override { return panel_; }
    void SetStatusPanel1(const QString& text) override { panel_ = text; }
    bool IsMaximized() const override { return true; }
    void MW_Dis_Click(int) override {}

  private:
    MenuItem& Item(const QString& name) {
        auto it = items_.find(name);
        if (it != items_.end()) return *it.value();
        auto* action = new QAction(name, &window_);
        auto* item = new MenuItem(action, true);
        owned_.emplace_back(item);
        items_[name] = item;
        return *item;
    }
    QWidget window_;
    QString panel_;
    QMap<QString, MenuItem*> items_;
    std::vector<std::unique_ptr<MenuItem>> owned_;
};

class GraphWindowTest : public ::testing::Test {
  protected:
    static constexpr DateTime kStart = 45500LL * kSecondsPerDay + 8 * 3600;  // a morning in 2024

    void SetUp() override {
        App();
        SetUpSharedState(dir_);
        ASSERT_NO_FATAL_FAILURE(dir_.CopyResources({{"Language", "Language", "ENG"}}));
        LoadGraphInfo();
        LoadLanguage();
        ASSERT_EQ(Lang.GraphText(4), "PV");
        main_ = std::make_unique<StandInMain>();
        MDIForm1 = main_.get();
        window_ = std::make_unique<frmDataGraph_1>(1, nullptr);
        frmObject(1) = window_.get();
        frmNo = 1;
        window_->Load();
    }

    void TearDown() override {
        window_.reset();
        main_.reset();
        MDIForm1 = nullptr;
        TearDownSharedState();
    }

    frmDataGraph_1& W() { return *window_; }
    CWGraph& G() { return *window_->CWGraph1; }

    // Records 1..n, step seconds apart, into set 1: the value slots `filled` get text(slot, r);
    // the set names the model, tag, channel number and file. A CSV file's records go to the
    // graph by the CSV reader's hand-off, which draws the slots the model and channels have.
    using TextOf = std::function<QString(int slot, int record)>;
    void LoadRecords(const QString& model, const QString& tag, int channel, const QString& path,
                     int n, std::vector<int> filled, const TextOf& text, int step = 10) {
        WindowData& d = DataRec(1);
        d.Time.Redim(n);
        for (int r = 1; r <= n; ++r) d.Time.Set(r, Written(r, step));
        for (int slot : filled) {
            TextColumn& c = SlotColumn(d, slot);
            c.Redim(n);
            for (int r = 1; r <= n; ++r) c.Append(text(slot, r).toStdString());
        }
        RecCount(1) = n;
        ModelName(1) = model;
        ChannelTag(1) = tag;
        AllChannels(1) = tag.isEmpty();
        FilePath(1) = path;
        W().Label3(5)->SetCaption(QString::number(channel));
        if (path.right(4).toUpper() == ".CSV") {
            HandCsvRecordsToGraph(1, G());
            return;
        }
        // A LOG or DAT file's records as its reader draws them: plot p draws slot p over the
        // records' time range.
        TimeFirst(1) = d.Time(1);
        TimeLast(1) = d.Time(n);
        G().ClearData();
        for (int slot : filled) G().Plots(slot).PlotXvsY(d.Time, SlotColumn(d, slot));
        G().Axes(1).SetMinMax(static_cast<double>(TimeFirst(1)), static_cast<double>(TimeLast(1)));
    }

    double TimeOf(int record) const { return static_cast<double>(DataRec(1).Time(record)); }
    // The time LoadRecords writes for a record, for comparing with what a handler shows.
    static DateTime Written(int64_t record, int step = 10) {
        return kStart + static_cast<DateTime>(record - 1) * step;
    }

    ProgramFolder dir_;
    std::unique_ptr<StandInMain> main_;
    std::unique_ptr<frmDataGraph_1> window_;
};

}  // namespace tv::test
