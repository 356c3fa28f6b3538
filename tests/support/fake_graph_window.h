/*
 * Stands in for a graph window in tests of the shared services. The constructor builds the named
 * controls as real widgets inside one hidden top-level widget, so code under test reads and writes
 * them as it would on a real window. Load, Unload and Show only flip a loaded flag, so nothing is
 * ever displayed. Each mouse pointer set is appended to a public list that tests inspect. Every
 * control is a child of window_, so they are all deleted with it when the fake goes.
 */
#pragma once
// A graph window for tests of the shared services: the named controls are real (graph,
// scroller, grid, labels) and live in a hidden offscreen window; the mouse pointer and the
// life-cycle calls are recorded.
#include <QFrame>
#include <QPushButton>
#include <QWidget>
#include <memory>
#include <vector>

#include "cwgraph.h"
#include "cwslide.h"
#include "faces.h"
#include "fpspread.h"
#include "test_app.h"
#include "vbcontrols.h"

namespace tv::test {

class FakeGraphWindow : public GraphWindowFace {
  public:
    explicit FakeGraphWindow(int number = 1) : number_(number) {
        // QApplication must exist before any QWidget is constructed; App creates it once,
        // offscreen unless QT_QPA_PLATFORM is already set.
        App();
        window_ = std::make_unique<QWidget>();
        window_->resize(1000, 700);
        auto* graph = new CWGraph(window_.get());
        graph->setGeometry(0, 0, 800, 500);
        CWGraph1 = graph;
        CWSlide7 = new CWSlide(window_.get());
        CWSlide7->setGeometry(0, 510, 800, 30);
        auto* frame = new QFrame(window_.get());
        // Frame1 starts hidden, so BusyShown is false until the code under test shows the frame.
        frame->hide();
        Frame1 = frame;
        Label6 = new VbLabel(frame);
        Show_Legend = new QFrame(window_.get());
        Show_Legend_1 = new QFrame(Show_Legend);
        Show_Legend_2 = new QFrame(Show_Legend);
        Show_Legend_3 = new QFrame(Show_Legend);
        Command1 = new QPushButton("Exit", window_.get());
        Command2 = new QPushButton(Show_Legend_3);
        fpSpread1 = new fpSpread(Show_Legend_3);
        PicPrint = new QWidget(window_.get());
        const char* codes[] = {"1", "", "0", "0", "0", "0"};
        // Each label array gets only the indices its loop names, for example Label1 only 2 and 3.
        // Label3 takes its captions from codes; the other arrays start empty.
        for (int i = 0; i <= 5; ++i) Label3.Set(i, Own(new VbLabel(nullptr, i), codes[i]));
        for (int i = 0; i <= 11; ++i) Label.Set(i, Own(new VbLabel(nullptr, i), ""));
        for (int i = 2; i <= 3; ++i) Label1.Set(i, Own(new VbLabel(nullptr, i), ""));
        for (int i = 0; i <= 2; ++i) Label4.Set(i, Own(new VbLabel(nullptr, i), ""));
        for (int i = 1; i <= 11; ++i) Image1.Set(i, Own(new VbLabel(nullptr, i), ""));
    }

    QWidget* Window() override { return window_.get(); }
    bool IsLoaded() const override { return loaded_; }
    void Load() override { loaded_ = true; }
    void Unload() override { loaded_ = false; }
    // Only marks the window loaded; window_ is never made visible.
    void Show() override { loaded_ = true; }
    QString ClassName() const override { return QString("frmDataGraph_%1").arg(number_); }
    int Number() const override { return number_; }
    QString Caption() const override { return caption_; }
    void SetCaption(const QString& caption) override { caption_ = caption; }
    void SetMousePointer(int pointer) override { pointers.push_back(pointer); }

    CWGraph& Graph() { return *CWGraph1; }
    // Returns 0 when no pointer has been set yet.
    int MousePointer() const { return pointers.empty() ? 0 : pointers.back(); }
    bool BusyShown() const { return !Frame1->isHidden(); }

    std::vector<int> pointers;  // every pointer set, in order

  private:
    // Labels are created without a parent and attached here, so window_ owns and deletes them.
    VbLabel* Own(VbLabel* label, const char* caption) {
        label->setParent(window_.get());
        label->setText(caption);
        return label;
    }
    int number_;
    bool loaded_ = true;
    QString caption_;
    std::unique_ptr<QWidget> window_;
};

}  // namespace tv::test
