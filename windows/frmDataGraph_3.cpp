#include "frmDataGraph_3.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "codepage.h"
#include "commondialog.h"
#include "csvdecode.h"
#include "csvreader.h"
#include "cwgraph.h"
#include "cwslide.h"
#include "fileaccess.h"
#include "fpspread.h"
#include "frmDataDigital_3.h"
#include "loadguard.h"
#include "modDefine.h"
#include "modSub.h"
#include "modeltable.h"
#include "msgbox.h"

namespace tv {
namespace {

constexpr int kWaitStep = 20;  // ms between looks at a load that a combine waits for

QRect Twips(int left, int top, int width, int height) {
    auto px = [](int t) { return static_cast<int>(t / kTwipsPerPixel + 0.5f); };
    return QRect(px(left), px(top), px(width), px(height));
}

// Reads a text file line by line in large blocks; a line comes without its line end. The file
// stays open as long as the reader lives. A line longer than kLongestCsvLine, its end
// included, is no data line: it is passed over, never held whole, and comes as an empty text
// for which LongLine() tells so.
class LineReader {
  public:
    explicit LineReader(const QString& path) : file_(path), buffer_(size_t{1} << 20) {
        OpenForReading(file_);
    }

    bool Next(std::string_view& line) {
        longLine_ = false;
        for (;;) {
            const char* from = buffer_.data() + pos_;
            if (const void* nl = std::memchr(from, '\n', end_ - pos_)) {
                const size_t length = static_cast<size_t>(static_cast<const char*>(nl) - from);
                pos_ += length + 1;
                if (length + 1 > kLongestCsvLine) return PassedOver(line);
                line = std::string_view(from, length);
                break;
            }
            // No more of a line is held than the longest may be, and a byte more.
            if (end_ - pos_ > kLongestCsvLine) {
                SkipPastLineEnd();
                return PassedOver(line);
            }
            if (eof_) {
                if (pos_ == end_) return false;
                line = std::string_view(from, end_ - pos_);
                pos_ = end_;
                break;
            }
            Refill();
        }
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return true;
    }
    // The line given last was longer than a data line may be.
    bool LongLine() const { return longLine_; }

  private:
    bool PassedOver(std::string_view& line) {
        longLine_ = true;
        line = {};
        return true;
    }
    // Reads on to the end of the line in hand, keeping nothing of it.
    void SkipPastLineEnd() {
        for (;;) {
            const char* from = buffer_.data() + pos_;
            if (const void* nl = std::memchr(from, '\n', end_ - pos_)) {
                pos_ = static_cast<size_t>(static_cast<const char*>(nl) - buffer_.data()) + 1;
                return;
            }
            pos_ = end_ = 0;
            if (eof_) return;
            Refill();
        }
    }
    void Refill() {
        // The unfinished line moves to the front; a line longer than the buffer grows it, up
        // to the longest line and a byte more.
        std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
        if (end_ == buffer_.size())
            buffer_.resize(std::min(buffer_.size() * 2, kLongestCsvLine + 1));
        const qint64 got =
            file_.read(buffer_.data() + end_, static_cast<qint64>(buffer_.size() - end_));
        if (got < 0) Fail("Device I/O error");
        if (got == 0) eof_ = true;
        end_ += static_cast<size_t>(got);
    }

    QFile file_;
    std::vector<char> buffer_;
    size_t pos_ = 0, end_ = 0;
    bool eof_ = false;
    bool longLine_ = false;
};

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The comma-separated fields of a data line, at most `most` of them (the last keeps the rest
// of the line only up to its next comma).
int SplitFields(std::string_view line, std::string_view* fields, int most) {
    int n = 0;
    while (n < most) {
        const size_t comma = line.find(',');
        fields[n++] = line.substr(0, comma);
        if (comma == std::string_view::npos) break;
        line.remove_prefix(comma + 1);
    }
    return n;
}

std::string_view TimeField(std::string_view line) {
    return line.substr(0, line.find(','));
}

DateTime TimeOf(std::string_view field) {
    DateTime t = 0;
    if (!ParseCsvTime(TrimBlanks(field), t)) Fail("Type mismatch");
    return t;
}

bool DataLine(CsvLineKind kind) {
    return kind == CsvLineKind::Record || kind == CsvLineKind::Other;
}

// A line too long to be data is a data line that is no record, as one without a time is.
CsvLineKind KindOf(const LineReader& in, std::string_view line) {
    return in.LongLine() ? CsvLineKind::Other : ClassifyCsvLine(line);
}

// The model code a header line names: characters 3 to 9 of the trimmed, upper-cased line when
// its characters 3 to 5 are "QUL"; empty otherwise.
QString HeaderCode(std::string_view line) {
    const QString t = FromSystemBytes(line).trimmed().toUpper();
    return t.mid(2, 3) == "QUL" ? t.mid(2, 7).trimmed() : QString();
}

// The shared file services act on set frmNo; a combine always means set 3, whichever window
// became current while it let window events run.
template <class F>
void OnSet3(F&& f) {
    const int16_t current = frmNo;
    frmNo = 3;
    try {
        f();
    } catch (...) {
        frmNo = current;
        throw;
    }
    frmNo = current;
}

// The number of records of a channel file, counted as the CSV reader counts them; the set's
// record count keeps describing the columns it holds.
int64_t CountRecords(const QString& path) {
    const int32_t held = RecCount(3);
    int64_t count = 0;
    try {
        OnSet3([&] {
            FuncCountCsvRecords(path);
            count = RecCount(3);
        });
    } catch (...) {
        RecCount(3) = held;
        throw;
    }
    RecCount(3) = held;
    return count;
}

void EnableTools(std::initializer_list<int> buttons, bool on) {
    if (!MDIForm1) return;
    for (int b : buttons) MDIForm1->ToolButton(b).SetEnabled(on);
}

// Which chosen file bounds the axis: the smaller (or larger) time of files 1 and 2, file 2 on
// a tie; file 3 only when strictly beyond. Files without that time take no part.
template <class Files, class Member>
int Bounding(const Files& f, Member time, bool latest) {
    auto beyond = [&](int a, int b) {  // is file a's time strictly beyond file b's?
        if (!(f[a].*time)) return false;
        if (!(f[b].*time)) return true;
        return latest ? *(f[a].*time) > *(f[b].*time) : *(f[a].*time) < *(f[b].*time);
    };
    int pick = beyond(0, 1) ? 0 : 1;
    if (beyond(2, pick)) pick = 2;
    return (f[pick].*time) ? pick : -1;
}

}  // namespace

frmDataGraph_3::frmDataGraph_3(QMdiArea* area) : frmDataGraph_1(3, area) {
    setWindowTitle("CH ALL");
    // This window does not mirror its view-state codes into the main menus.
    for (int i = 0; i <= 5; ++i) Label3(i)->disconnect(this);
    // PV and SP of every channel on the axis of the measured values, MV on the output axis.
    for (int ch = 1; ch <= 3; ++ch) {
        CWGraph1->Plots(3 * ch - 2).SetYAxis(3);
        CWGraph1->Plots(3 * ch - 1).SetYAxis(3);
        CWGraph1->Plots(3 * ch).SetYAxis(2);
    }
    const char* names[] = {"PV", "SP", "MV"};
    for (int i = 1; i <= 9; ++i)
        Label(i)->setText(QString("CH%1 %2").arg((i + 2) / 3).arg(names[(i - 1) % 3]));

    CWGraph1->setGeometry(Twips(0, 1560, 12075, 7635));
    CWSlide7->setGeometry(Twips(0, 9240, 11955, 420));
    Show_Legend->setGeometry(Twips(12120, 1560, 2775, 8775));
    Frame1->setGeometry(Twips(4080, 5040, 3615, 375));
    Label6->setGeometry(4, 2, Frame1->width() - 8, Frame1->height() - 4);
    const int tops[] = {240, 720, 1200};
    for (int i = 0; i <= 2; ++i) Label4(i)->setGeometry(Twips(1080, tops[i], 7440, 375));

    Label2 = new VbLabel(this);
    Label2->setObjectName("Label2");
    Label2->setGeometry(Twips(240, 0, 960, 225));
    Label2->setText("<정보표시>");
    QFont small = Label2->font();
    small.setPointSize(7);
    Label2->setFont(small);
    std::vector<QWidget*> own = {Label2};
    for (int i = 0; i <= 2; ++i) {
        auto* b = new QPushButton(QString("File #%1").arg(i + 1), this);
        b->setObjectName(QString("Command1(%1)").arg(i));
        // Below the title, which its text fills.
        b->setGeometry(Twips(240, 225 + 480 * i, 735, 375));
        connect(b, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        Command1.Set(i, b);
        own.push_back(b);
    }
    auto button = [&](const char* name, const QString& text, int left) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setGeometry(Twips(left, 240, 1455, 975));
        own.push_back(b);
        return b;
    };
    file_open = button("file_open", QString(), 8640);
    Command4 = button("Command4", "Clear", 10200);
    Command3 = button("Command3", "Exit", 11760);
    connect(file_open, &QPushButton::clicked, this, [this] { file_open_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    controls_.insert(controls_.end(), own.begin(), own.end());
    // The buttons that follow the choice of files are hidden at design.
    for (QWidget* w : {static_cast<QWidget*>(Command1(1)), static_cast<QWidget*>(Command1(2)),
                       static_cast<QWidget*>(file_open), static_cast<QWidget*>(Command4)})
        w->setVisible(false);

    if (area) {
        connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* s) {
            if (!s || s != SubWindow() || !s->isVisible()) return;
            try {
                Form_Activate();
            } catch (const std::exception&) {
            }
        });
    }
}

frmDataDigital_3* frmDataGraph_3::Table() const {
    return dynamic_cast<frmDataDigital_3*>(frmDigital(3));
}

void frmDataGraph_3::ShowLegendItems(int first, int last, bool on) {
    for (int i = first; i <= last; ++i) {
        Label(i)->setVisible(on);
        Image1(i)->setVisible(on);
    }
}

void frmDataGraph_3::SetCombineButtonsEnabled(bool on) {
    for (int i = 0; i <= 2; ++i) Command1(i)->setEnabled(on);
    file_open->setEnabled(on);
}

void frmDataGraph_3::Form_Load() {
    ++loads_;
    try {
        frmNo = 3;
        // The graph's set-up from the settings is the graph window's, except that this window
        // leaves the tool items and the line-width code as they are.
        const bool cursorTool = LegendChecked(3)(10), rangeTool = LegendChecked(3)(11);
        const QString lineWidth = Label3(2)->Caption();
        frmDataGraph_1::Form_Load();
        LegendChecked(3)(10) = cursorTool;
        LegendChecked(3)(11) = rangeTool;
        Label3(2)->setText(lineWidth);
        Label2->setPalette(Label4(0)->palette());

        PrintComment(3) = "";
        file_open->setText(Lang.MDIFormText(43));
        ShowLegendItems(1, 9, false);
        for (int i = 0; i <= 2; ++i) Label4(i)->SetCaption("");
    } catch (const std::exception&) {
        // The load ends at the failing step; what was done stays.
    }
}

void frmDataGraph_3::Form_Activate() {
    if (!IsLoaded()) Load();
    if (SubWindow() && !SubWindow()->isMaximized()) SubWindow()->showMaximized();
    frmNo = 3;
}

void frmDataGraph_3::Form_Resize() {
    Layout().ResizeControls();
}

void frmDataGraph_3::Form_Unload() {
    ++generation_;  // a running combine stops
    try {
        if (!FilePath(1).isEmpty() || !FilePath(2).isEmpty()) {
            EndPrintPreview();
        } else {
            EnableTools({1, 14}, true);
            EnableTools({2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, false);
        }
        if (MDIForm1) MDIForm1->SetStatusPanel1("");
        if (frmDigital(3)) frmDigital(3)->Unload();
    } catch (const std::exception&) {
    }
}

void frmDataGraph_3::Unload() {
    const bool loaded = IsLoaded();
    frmDataGraph_1::Unload();
    if (!loaded || !MDIForm1) return;
    // Set 3 is gone: a set that shows a file becomes current again and gets its tools back,
    // whichever window the main window activated meanwhile.
    int k = (frmNo == 1 || frmNo == 2) && !FilePath(frmNo).isEmpty() ? frmNo : 0;
    for (int j = 1; j <= 2 && k == 0; ++j)
        if (!FilePath(j).isEmpty()) k = j;
    if (k == 0) return;
    try {
        MDIForm1->MW_Dis_Click(k);
        frmNo = static_cast<int16_t>(k);
        EndPrintPreview();
    } catch (const std::exception&) {
    }
}

void frmDataGraph_3::Command1_Click(int index) {
    QString path;
    try {
        CommonDialog dialog(MDIForm1 ? MDIForm1->Window() : this);
        dialog.InitDir = AppPath;
        dialog.FileName = "";
        dialog.Filter = "Data Files (*.csv)|*.csv";
        dialog.FilterIndex = 1;
        dialog.ShowOpen();
        path = dialog.FileName;
    } catch (const std::exception&) {
        return;  // a cancel reported as a failure changes nothing either
    }
    if (path.isEmpty()) return;
    if (path.right(4).toUpper() != ".CSV") {
        MsgBox(Lang.MDIFormText(14), "Error", MsgIcon::None, this);
        return;
    }
    Label4(index)->SetCaption(path);
    if (index != 2) Command1(index + 1)->setVisible(true);
    if (!Label4(1)->Caption().isEmpty()) {
        file_open->setVisible(true);
        Command4->setVisible(true);
        ShowLegendItems(1, 6, true);
    }
    if (!Label4(2)->Caption().isEmpty()) ShowLegendItems(7, 9, true);
}

void frmDataGraph_3::ScanCombineFiles() {
    files_ = {};
    try {
        for (int i = 0; i <= 2; ++i) {
            const QString path = Label4(i)->Caption();
            if (path.isEmpty()) continue;
            ChannelFile& f = files_[static_cast<size_t>(i)];
            f.count = CountRecords(path);
            LineReader in(path);
            std::string_view line;
            std::string firstField;
            int64_t n = 0;  // data lines
            while (in.Next(line)) {
                if (!DataLine(KindOf(in, line))) {
                    if (QString code = HeaderCode(line); !code.isEmpty()) f.code = code;
                    continue;
                }
                ++n;
                if (n == 1) firstField = TimeField(line);
                // The axis starts at the fourth data line of the earliest file.
                if (n == 4) f.first = TimeOf(TimeField(line));
                if (n == f.count) f.last = TimeOf(TimeField(line));
            }
            // A file of fewer than four data lines starts at its first.
            if (n >= 1 && n < 4) f.first = TimeOf(firstField);
        }
    } catch (const std::exception&) {
        MsgBox(Lang.MDIFormText(14), "Error", MsgIcon::None, this);
    }
}

bool frmDataGraph_3::LoadCombineFiles(LoadGuard& combine) {
    const uint64_t generation = generation_;
    QElapsedTimer since;
    since.start();
    bool yielded = false;
    // Window events run at once, so a press that came with the combine's is not kept waiting,
    // then at a bounded rate; false once the combine has to stop. Handlers that run meanwhile
    // see the records stored so far as the set's.
    auto carryOn = [&](int64_t stored) {
        if ((!yielded || since.elapsed() >= 30) && QCoreApplication::instance()) {
            RecCount(3) = static_cast<int32_t>(stored);
            combine.LetEventsRun();
            yielded = true;
            since.restart();
        }
        return generation == generation_;
    };
    int k = 0;  // channel files loaded so far
    try {
        for (int i = 0; i <= 2; ++i) {
            const QString path = Label4(i)->Caption();
            if (path.isEmpty()) continue;
            const int64_t count = files_[static_cast<size_t>(i)].count;
            const int32_t held = RecCount(3);
            RecCount(3) = static_cast<int32_t>(count);
            try {
                OnSet3([] { FuncRedimData(); });
            } catch (...) {
                RecCount(3) = held;  // nothing was sized: the columns are those it counts
                throw;
            }
            // The columns' storage, whatever a handler that runs meanwhile does to the set.
            WindowData& d = DataRec(3);
            TimeColumn time = d.Time;
            TextColumn pv = d.PV1, sp = d.SP1, mv = d.MV1;
            int64_t n = 0;
            bool failed = false;
            try {
                LineReader in(path);
                std::string_view line;
                while (n < count && in.Next(line)) {
                    const CsvLineKind kind = KindOf(in, line);
                    if (!DataLine(kind)) continue;
                    if (!carryOn(n)) {
                        RecCount(3) = static_cast<int32_t>(n);
                        return false;
                    }
                    if (kind != CsvLineKind::Record) continue;
                    std::string_view f[4];
                    if (SplitFields(line, f, 4) < 4) Fail("Subscript out of range");
                    const DateTime t = TimeOf(f[0]);
                    time.Set(n + 1, t);
                    pv.Append(f[1]);
                    sp.Append(f[2]);
                    mv.Append(f[3]);
                    ++n;
                }
            } catch (const std::exception&) {
                failed = true;  // the records before the failing line are shown; no more files
            }
            RecCount(3) = static_cast<int32_t>(n);
            const TextColumn* values[] = {&pv, &sp, &mv};
            for (int v = 0; v < 3; ++v)
                CWGraph1->Plots(3 * k + 1 + v).PlotXvsY(time, *values[v], n);
            frmDataDigital_3* table = Table();
            if (!table) Fail("Object variable not set");
            if (!table->IsLoaded()) table->Load();
            fpSpread* grid = table->fpSpread1(i);
            grid->SetMaxRows(n);
            grid->SetMaxCols(4);
            grid->SetArray(1, 1, time);
            grid->SetArray(2, 1, pv);
            grid->SetArray(3, 1, sp);
            grid->SetArray(4, 1, mv);
            ++k;
            if (failed) break;
        }
    } catch (const std::exception&) {
        // Stops here; what was stored, drawn and filled stays.
    }
    return true;
}

void frmDataGraph_3::file_open_Click() {
    // Pressed again while the combine runs: nothing more.
    if (LoadGuard::Running(LoadKind::Combine)) return;
    // Pressed while a file loads into another set (the load lets window events run): the
    // combine would read inside that load. It waits for the load, as the main window's
    // commands do, and runs once after it.
    if (LoadGuard::Running()) {
        if (!combineWaits_) {
            combineWaits_ = true;
            const uint64_t loads = loads_, generation = generation_;
            QTimer::singleShot(kWaitStep, this, [this, loads, generation] {
                CombineAfterTheLoads(loads, generation);
            });
        }
        return;
    }
    LoadGuard combine(LoadKind::Combine);
    if (!combine.Held()) return;

    ScanCombineFiles();
    const ChannelFile* f = files_.data();
    // Files 1 and 2 must be chosen and of one model, and that of a single-channel family;
    // file 3's model is not compared.
    const bool chosen = !Label4(0)->Caption().isEmpty() && !Label4(1)->Caption().isEmpty();
    const bool same = chosen && f[1].code == f[0].code;
    const bool family = MergeableModel(f[0].code);
    if (!same || !family) {
        MsgBox("Please select the same model. => #1 " + f[0].code + "   #2 " + f[1].code +
                   "   #3 " + f[2].code,
               "Error", MsgIcon::None, this);
        Frame1->setVisible(false);
        SetCombineButtonsEnabled(true);
        return;
    }

    // The combine reads as a load does, letting window events run: the viewer is busy until
    // it has ended, and the main window's commands chosen meanwhile wait for it.
    combine.BecomeBusy();
    Frame1->setVisible(true);
    SetCombineButtonsEnabled(false);
    try {
        const int start = Bounding(files_, &ChannelFile::first, false);
        const int end = Bounding(files_, &ChannelFile::last, true);
        if (start >= 0 && end >= 0) {
            TimeFirst(3) = *files_[static_cast<size_t>(start)].first;
            TimeLast(3) = *files_[static_cast<size_t>(end)].last;
            const auto first = static_cast<double>(TimeFirst(3));
            const auto last = static_cast<double>(TimeLast(3));
            CWGraph1->Axes(1).SetMinMax(first, last);
            CWSlide7->Axis().SetMinimum(first);
            CWSlide7->Axis().SetMaximum(last);
            CWGraph1->SetChartLength(files_[static_cast<size_t>(start)].count);
        }
    } catch (const std::exception&) {
    }
    const uint64_t loads = loads_;
    const bool completed = LoadCombineFiles(combine);
    // "Exit" meanwhile: the window is gone, and a later load of it starts afresh.
    if (!IsLoaded() || loads != loads_) return;
    if (completed) EnableTools({2, 3, 6, 7, 8, 9, 10, 11, 12, 13}, true);
    ZoomCount(3) = 0;
    Frame1->setVisible(false);
    SetCombineButtonsEnabled(true);
}

// The press waits for the load and for the command that runs it (whose dialogs, after the
// load, let timers run too); "Clear", "Exit" or a new showing of the window meanwhile drop it.
void frmDataGraph_3::CombineAfterTheLoads(uint64_t loads, uint64_t generation) {
    if (loads != loads_ || generation != generation_) {
        combineWaits_ = false;
        return;
    }
    if (LoadGuard::Running() || (MDIForm1 && MDIForm1->CommandRunning())) {
        QTimer::singleShot(kWaitStep, this,
                           [this, loads, generation] { CombineAfterTheLoads(loads, generation); });
        return;
    }
    combineWaits_ = false;
    if (IsLoaded()) file_open_Click();
}

void frmDataGraph_3::Command4_Click() {
    ++generation_;  // a running combine stops
    for (int i = 0; i <= 2; ++i) Label4(i)->SetCaption("");
    CWGraph1->ClearData();
    Command1(1)->setVisible(false);
    Command1(2)->setVisible(false);
    ShowLegendItems(1, 9, false);
}

void frmDataGraph_3::Command3_Click() {
    Unload();
}

}  // namespace tv
