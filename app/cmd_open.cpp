#include "cmd_open.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "MDIForm1.h"
#include "binaryview.h"
#include "captions.h"
#include "cmd_timeaxis.h"
#include "codepage.h"
#include "commondialog.h"
#include "csvreader.h"
#include "cwgraph.h"
#include "cwslide.h"
#include "datreader.h"
#include "fileaccess.h"
#include "fpspread.h"
#include "frmDataProcess.h"
#include "loadguard.h"
#include "logreader.h"
#include "modDefine.h"
#include "modSub.h"
#include "modeltable.h"
#include "msgbox.h"
#include "windowsystem.h"

namespace tv {
namespace {

constexpr int kField = 40;
constexpr VbColor kGrey = 0xC0C0C0;

QString MenuName(int k) {
    return QString("MW_Dis(%1)").arg(k);
}

// The first lines of a text file, read by the line (a line ends at LF, a CR before it is
// dropped, and the last line need not end); only the head of a long line is kept, and the
// rest of it is read past only when the next line is asked for. Fails at the end of the file.
class HeaderLines {
  public:
    explicit HeaderLines(const QString& path) : file_(path) { OpenForReading(file_); }
    QString Next() {
        if (!ended_) ReadLine(nullptr);  // the rest of the line before
        if (file_.atEnd()) Fail("Input past end of file");
        QByteArray line;
        ReadLine(&line);
        if (line.endsWith('\n')) line.chop(1);
        if (line.endsWith('\r')) line.chop(1);
        return HeaderField(line);
    }

  private:
    // Reads to the end of the line, or as much of its head as a field needs when head is
    // given: the rest of a longer line waits for the next line asked for.
    void ReadLine(QByteArray* head) {
        char buffer[4096];
        ended_ = false;
        while (!ended_ && !(head && head->size() >= kHeadBytes)) {
            if (file_.atEnd()) {
                ended_ = true;  // a last line without a line end
                break;
            }
            const qint64 most = head
                                    ? std::min<qint64>(sizeof buffer, kHeadBytes - head->size() + 1)
                                    : qint64{sizeof buffer};
            const qint64 n = file_.readLine(buffer, most);
            if (n < 0) Fail("Device I/O error");
            if (n == 0) break;
            ended_ = buffer[n - 1] == '\n';
            if (head) head->append(buffer, n);
        }
    }

    static constexpr qsizetype kHeadBytes = 4 * kField;
    QFile file_;
    bool ended_ = true;
};

// What describes the file a set shows, kept so that an open that stores no record leaves it.
struct SetFile {
    QString path, model, tag, channel, comment, menuCaption;
    bool all = false;
    bool legendShown = false, scrollerShown = false;
    std::array<bool, 10> itemShown{};
    int32_t records = 0;
    DateTime first = 0, last = 0;
    WindowData data;  // the columns are shared: a reader that re-sizes them makes new ones
    std::shared_ptr<const void> points;  // a binary reader clears the graph before it reads
};

SetFile Keep(MainForm& main, int k, GraphWindowFace& w) {
    SetFile s;
    s.path = FilePath(k);
    s.model = ModelName(k);
    s.tag = ChannelTag(k);
    s.all = AllChannels(k);
    s.channel = w.Label3(5)->Caption();
    s.comment = PrintComment(k);
    s.menuCaption = main.Menu(MenuName(k)).Caption();
    s.legendShown = w.Show_Legend_1->isVisibleTo(w.Window());
    s.scrollerShown = w.CWSlide7->isVisibleTo(w.Window());
    for (int i = 1; i <= 9; ++i) s.itemShown[i] = w.Label(i)->isVisibleTo(w.Window());
    s.records = RecCount(k);
    s.first = TimeFirst(k);
    s.last = TimeLast(k);
    s.data = DataRec(k);
    s.points = w.CWGraph1->KeepPoints();
    return s;
}

void Restore(MainForm& main, int k, GraphWindowFace& w, const SetFile& s) {
    FilePath(k) = s.path;
    ModelName(k) = s.model;
    ChannelTag(k) = s.tag;
    AllChannels(k) = s.all;
    w.Label3(5)->SetCaption(s.channel);
    PrintComment(k) = s.comment;
    // A reader sizes the columns before it knows whether a record will parse.
    RecCount(k) = s.records;
    TimeFirst(k) = s.first;
    TimeLast(k) = s.last;
    DataRec(k) = s.data;
    w.CWGraph1->RestorePoints(s.points);
    main.Menu(MenuName(k)).SetCaption(s.path.isEmpty() ? QString() : s.menuCaption);
    w.SetMousePointer(0);
    w.Show_Legend->setVisible(true);
    if (s.path.isEmpty()) return;  // no file shown: the legend stays as the open left it
    w.Show_Legend_1->setVisible(s.legendShown);
    w.CWSlide7->setVisible(s.scrollerShown);
    for (int i = 1; i <= 9; ++i) {
        w.Label(i)->setVisible(s.itemShown[i]);
        w.Image1(i)->setVisible(s.itemShown[i]);
    }
}

// The enabled state of the main window's switches that an open or a window of a set turns on
// or off, kept so that a set that stays without a file leaves them as they were.
class Switches {
  public:
    explicit Switches(MainForm& main) : main_(main) {
        for (const char* m : kMenus) menus_.push_back(main.Menu(m).Enabled());
        for (int b = 1; b <= 15; ++b) buttons_.push_back(main.ToolButton(b).Enabled());
    }
    void Restore() const {
        size_t i = 0;
        for (const char* m : kMenus) main_.Menu(m).SetEnabled(menus_[i++]);
        for (int b = 1; b <= 15; ++b) main_.ToolButton(b).SetEnabled(buttons_[b - 1]);
    }

  private:
    static constexpr const char* kMenus[] = {
        "MF_Open",    "MF_FileInfo", "MF_Excel", "MF_Preview", "MF_SnippingTool", "MF_Print",
        "M_TimeAxis", "M_View",      "M_YGrid",  "M_XGrid",    "M_Window",        "M_DisplaySet"};
    MainForm& main_;
    std::vector<bool> menus_, buttons_;
};

// The set goes back to what it was before an open that showed nothing: its previous file under
// that file's name, or, when it had none, the main window's switches as they were; a set
// left without a file by a text file that stores no record is no longer in use either.
void GiveBackSet(MainForm& main, int k, GraphWindowFace& w, const SetFile& before, bool wasUsed,
                 int16_t current, const Switches& switches, bool unload) {
    Restore(main, k, w, before);
    if (!before.path.isEmpty()) return;
    if (unload && !wasUsed) {
        w.Unload();
        frmNo = current;
    }
    switches.Restore();
}

void ShowItems(GraphWindowFace& w, int count) {
    for (int i = 1; i <= count; ++i) {
        w.Label(i)->setVisible(true);
        w.Image1(i)->setVisible(true);
    }
}

int ChooseSet(MainForm& main) {
    if (!WinUsed(1) && !WinUsed(2)) return 1;
    if (WinUsed(1) && !WinUsed(2)) return 2;
    if (!WinUsed(1) && WinUsed(2)) return 1;
    const QMdiSubWindow* sub = main.MdiArea()->currentSubWindow();
    const QString name = sub && sub->widget() ? sub->widget()->objectName() : QString();
    if (name == "frmDataGraph_1") return 1;
    if (name == "frmDataGraph_2") return 2;
    return frmNo;
}

// The window set up for a file: shown, legend items and scroller hidden, tools off. The
// window is shown under the file it shows until now, so that its activation does not act as
// if the new file were read already.
void Prepare(int k, GraphWindowFace& w, const QString& path) {
    w.Show();
    FilePath(k) = path;
    PrintComment(k).clear();
    w.Show_Legend_1->setVisible(false);
    w.CWSlide7->setVisible(false);
    for (int i = 1; i <= 9; ++i) {
        w.Label(i)->setVisible(false);
        w.Image1(i)->setVisible(false);
    }
    CursorToolOff(k);
    RangeToolOff(k);
    // Drawn at once where the dialog was and with the window as it now is: a repaint only, as
    // no other window event may run before the read. Controls shown since the window was
    // last drawn ask for their paint by posted requests, which a repaint of the window passes
    // over: those requests are sent first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    w.Window()->window()->repaint();
    SendWindowRequests();
    // A graph laid out anew is drawn at its new size while the reader's workers start on the
    // file.
    OweRepaint([graph = QPointer<CWGraph>(w.CWGraph1)] {
        if (!graph) return;
        graph->RedrawIfDue();
        SendWindowRequests();
    });
}

// NoRecord: a text file that stores no record (none to read, or none that parses).
enum class Outcome { Read, NotRead, OldFormat, NoRecord };

Outcome OpenCsv(MainForm& main, int k, GraphWindowFace& w) {
    QString line1, line2;
    try {
        HeaderLines lines(FilePath(k));
        line1 = lines.Next();
        if (line1.startsWith(';')) line2 = lines.Next();
    } catch (const std::exception&) {
        // Empty, a line 1 alone, or not to be read at all: no record comes of it.
        return Outcome::NoRecord;
    }
    if (!line1.startsWith(';')) {
        PayRepaint();
        MsgBox(Lang.MDIFormText(14), "Error", MsgIcon::None, main.Window());
        return Outcome::NotRead;
    }
    ModelName(k) = CsvModelCode(line1);
    const QString& model = ModelName(k);
    if (!AcceptedCsvModel(model)) return Outcome::OldFormat;
    const ChannelHeader header = ModelInfoOf(model).channelHeader;
    if (header == ChannelHeader::Tag) {
        ChannelTag(k) = CsvChannelTag(line2, false);
    } else if (header == ChannelHeader::TagAndChannel) {
        ChannelTag(k) = CsvChannelTag(line2, true);
        w.Label3(5)->SetCaption(QString::number(ChannelNumberOf(line2)));
        AllChannels(k) = ChannelTag(k).isEmpty();
    }
    ShowItems(w, CsvValueCount(model, AllChannelsOf(k)));
    FuncReadCsvFile(*w.CWGraph1, FilePath(k));
    return RecCount(k) == 0 ? Outcome::NoRecord : Outcome::Read;
}

void OpenLog(int k, GraphWindowFace& w) {
    QString modelField, channelField;
    {
        QFile file(FilePath(k));
        OpenForReading(file);
        const QByteArray head = file.read(2 * kField);
        modelField = HeaderField(head.left(kField));
        channelField = HeaderField(head.mid(kField, kField));
    }
    ModelName(k) = LogModelCode(modelField);
    ChannelTag(k) = TrimBlanks(channelField);
    const QString& model = ModelName(k);
    const bool tagSet = !ChannelTag(k).isEmpty();
    if (ModelInfoOf(model).channelHeader == ChannelHeader::TagAndChannel) {
        w.Label3(5)->SetCaption(QString::number(ChannelNumberOf(channelField)));
        AllChannels(k) = !tagSet;
    }
    // The items of the values the reader draws; none for a code the table does not name.
    if (DeliveredBy(model, kLogFile)) ShowItems(w, LogValueCount(model, tagSet));
    FuncReadFile(w.CWGraph1, FilePath(k));
}

void OpenDat(int k, GraphWindowFace& w) {
    FuncReadDatFile(w.CWGraph1, FilePath(k));
    ShowItems(w, DatValueCount(ModelName(k)));  // none for a code of neither model
}

// Prepares the window and reads the file by its kind; the old-format dialog's OK comes back
// to the preparation, the file then beginning with the chosen model line.
Outcome PrepareAndRead(MainForm& main, int k, GraphWindowFace& w, const QString& path) {
    for (;;) {
        Prepare(k, w, path);
        const QString kind = FilePath(k).right(4).toUpper();
        if (kind != ".CSV") PayRepaint();  // only the text reader draws it while it reads
        if (kind == ".LOG") {
            OpenLog(k, w);
            return Outcome::Read;
        }
        if (kind == ".DAT") {
            OpenDat(k, w);
            return Outcome::Read;
        }
        if (kind != ".CSV") {
            MsgBox(Lang.MDIFormText(14), "Error", MsgIcon::None, main.Window());
            return Outcome::NotRead;
        }
        const Outcome csv = OpenCsv(main, k, w);
        if (csv != Outcome::OldFormat) return csv;
        PayRepaint();
        frmDataProcess::ShowModal(main.Window());
        if (!ProcessOK) return Outcome::NotRead;
    }
}

void Tail(MainForm& main, int k, GraphWindowFace& w) {
    if (TableWindowFace* t = frmDigital(k)) t->Load();
    CWGraph& g = *w.CWGraph1;
    g.Cursors(1).SetVisible(false);
    for (int i = 10; i <= 11; ++i) {
        LoadLegendIcon(w.Image1(i), "Unchecked.ico");
        w.Label(i)->SetForeColor(kGrey);
    }
    g.Cursors(2).SetVisible(false);
    g.Cursors(3).SetVisible(false);
    w.Label1(2)->setVisible(false);
    w.Label1(3)->setVisible(false);
    w.Command2->setVisible(false);
    w.fpSpread1->setVisible(false);
    LegendChecked(k)(11) = false;
    w.Show_Legend_1->setVisible(true);
    w.Show_Legend_2->setVisible(true);
    w.Show_Legend_3->setVisible(true);
    SetGraphCaption(k);
    CWSlide& s = *w.CWSlide7;
    s.Axis().SetMaximum(RecCount(k));
    g.SetTrackMode(1);
    g.Axes(1).SetFormatString("mm/dd hh:nn:ss");
    // A set shown in relative time before keeps no elapsed pattern on its scroller.
    s.Axis().SetFormatString("mm/dd hh:nn:ss");
    s.Axis().SetMinMax(static_cast<double>(TimeFirst(k)), static_cast<double>(TimeLast(k)));
    w.Show_Legend->setVisible(true);
    w.Label3(0)->SetCaption("1");
    ZoomCount(k) = 0;
    for (const char* m : {"MF_FileInfo", "MF_Excel", "MF_Preview", "MF_SnippingTool", "MF_Print"})
        main.Menu(m).SetEnabled(true);
    if (TableWindowFace* t = frmDigital(k)) t->Unload();
    if (!FilePath(k).isEmpty()) {
        for (int b = 2; b <= 13; ++b) main.ToolButton(b).SetEnabled(true);
        for (const char* m :
             {"M_TimeAxis", "M_View", "M_YGrid", "M_XGrid", "M_Window", "M_DisplaySet"})
            main.Menu(m).SetEnabled(true);
    }
}

}  // namespace

QString TrimBlanks(const QString& text) {
    qsizetype b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    return text.mid(b, e - b);
}

QString HeaderField(const QByteArray& lineBytes) {
    QString field = FromSystemBytes(CutToBytes(lineBytes, kField));
    const int bytes = static_cast<int>(ToSystemBytes(field).size());
    if (bytes < kField) field += QString(kField - bytes, ' ');
    return field;
}

QString CsvModelCode(const QString& line1) {
    return TrimBlanks(TrimBlanks(line1.toUpper()).mid(2, 7));
}

QString CsvChannelTag(const QString& line2, bool threeChannel) {
    const QString upper = line2.toUpper();
    return TrimBlanks((threeChannel ? TrimBlanks(upper) : upper).mid(2));
}

int ChannelNumberOf(const QString& text) {
    const QString t = TrimBlanks(text.toUpper());
    if (t.isEmpty()) return 0;
    const QChar last = t.back();
    return last >= '0' && last <= '9' ? last.unicode() - '0' : 0;
}

QString LogModelCode(const QString& field) {
    const qsizetype length = TrimBlanks(field).indexOf(']') + 1 - 2;
    if (length < 0) Fail("Invalid procedure call or argument");
    return field.mid(1, length);
}

namespace {

// The chosen file read into the set it goes to, and the set shown with it or given back.
void OpenChosen(MainForm& main, const QString& path) {
    // The dialog leaves the screen now, not when the read first lets window events run.
    SendWindowRequests();
    const LoadGuard reading(LoadKind::FileRead);
    if (!reading.Held()) return;

    const int16_t current = frmNo;
    const int k = ChooseSet(main);
    frmNo = static_cast<int16_t>(k);
    if (k == 3) return;  // the window menu has entries for sets 1 and 2 only
    GraphWindowFace* w = frmObject(k);
    if (!w) return;
    const SetFile before = Keep(main, k, *w);
    const bool wasUsed = WinUsed(k);
    const Switches switches(main);
    Outcome outcome = Outcome::NotRead;
    try {
        main.Menu(MenuName(k)).SetCaption(path);
        // Nothing of the previous file's header carries over to this one.
        ChannelTag(k).clear();
        AllChannels(k) = false;
        w->Label3(5)->SetCaption("0");
        outcome = PrepareAndRead(main, k, *w, path);
        // A file whose reader stored no record shows nothing of its own either; the binary
        // readers have told the user so.
        if (outcome == Outcome::Read && RecCount(k) == 0) outcome = Outcome::NotRead;
    } catch (const std::exception&) {
        // A file that cannot be opened or read ends the open silently.
    }
    PayRepaint();  // whatever way the read ended, what it owes the screen is drawn
    if (!w->IsLoaded()) {
        // The user closed the window while the file loaded: it stays closed, nothing of the
        // file drawn, and no command is enabled for it.
        w->CWGraph1->ClearData();
    } else if (outcome != Outcome::Read) {
        try {
            GiveBackSet(main, k, *w, before, wasUsed, current, switches,
                        outcome == Outcome::NoRecord);
        } catch (const std::exception&) {
        }
    } else {
        try {
            Tail(main, k, *w);
        } catch (const std::exception&) {
        }
    }
    // A text file that stores no record is told like a binary one without data.
    if (outcome == Outcome::NoRecord) TellNoData();
}

}  // namespace

void MF_Open_Click(MainForm& main) {
    // A load lets window events run; an open chosen meanwhile waits for none.
    if (LoadGuard::Running()) return;
    CommonDialog dialog(main.Window());
    dialog.InitDir = AppPath;
    dialog.FileName.clear();
    dialog.Filter = "All Files (*.*) |*.*|Data Files (*.csv)|*.csv|Data Files (*.log)|*.log";
    dialog.FilterIndex = 1;
    // A data file's count begins as soon as it is chosen, while the dialog closes and the
    // window is made ready for it.
    std::optional<CsvReadAhead> ahead;
    dialog.OnChosen = [&ahead](const QString& chosen) {
        if (chosen.right(4).toUpper() == ".CSV") ahead.emplace(chosen);
    };
    dialog.ShowOpen();
    const QString path = dialog.FileName;
    if (!path.toUpper().isEmpty()) OpenChosen(main, path);
    // A count begun ahead that the load did not take up stops.
    if (ahead) ahead->Drop();
}

void RegisterOpenCommand() {
    MainForm::RegisterCommand("MF_Open", [](MainForm& main) { MF_Open_Click(main); });
}

}  // namespace tv
