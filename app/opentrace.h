#pragma once
// Timing of an open as the user meets it, for the benchmarks: from the Enter that closes the
// file dialog to the end of the first paint of a graph with data, with the memory taken on the
// way. It watches the program's paints only while it lives.
#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QWidget;

namespace tv {

class OpenTrace : public QObject {
  public:
    // window: where the first repaint after the start is looked for.
    explicit OpenTrace(QWidget* window);
    ~OpenTrace() override;

    // Times from now on, as if Enter had been pressed now (an open whose answer is scripted).
    void Start();
    bool Started() const { return started_; }
    // Milliseconds from the start to the end of the first paint of a graph showing data, and
    // to the end of the window's first paint; -1 until then.
    double GraphMs() const { return graphMs_; }
    double RepaintMs() const { return repaintMs_; }
    double StartRssMb() const { return startRssMb_; }
    // The peak resident memory at the end of that graph paint.
    double PeakRssMb() const { return peakRssMb_; }
    int64_t Points() const { return points_; }

    // The viewer's own trace, when the environment names a file in TARVELLO_TRACE_OPEN: a
    // line there when the main window is first idle, with the open tool button's centre on
    // the screen, and one when the first graph with data has been drawn after the Enter that
    // closed a dialog.
    static void InstallFromEnvironment(QWidget& mainWindow);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Write(const QString& line) const;
    QWidget* window_;
    QElapsedTimer clock_;
    bool started_ = false, inside_ = false;
    double graphMs_ = -1, repaintMs_ = -1, startRssMb_ = 0, peakRssMb_ = 0;
    int64_t points_ = 0;
    QString file_;  // where the viewer's trace goes
};

// The resident memory of this process now, and its peak so far, in MiB.
double ResidentMb();
double PeakResidentMb();

}  // namespace tv
