#include "MDIForm1.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "frmDataDigital_1.h"
#include "frmDataDigital_3.h"
#include "frmDataGraph_1.h"
#include "frmDataGraph_3.h"
#include "loadguard.h"
#include "modDefine.h"
#include "toolpictures.h"

namespace tv {
namespace {

QMap<QString, MainForm::Command>& Commands() {
    static QMap<QString, MainForm::Command> commands;
    return commands;
}

// Tool buttons: design caption, caption key of [MDIForm], enabled at design, command.
struct ButtonDef {
    const char* caption;
    int key;
    bool enabled;
    const char* command;
};
const ButtonDef kButtons[15] = {
    {"열기", 2, true, "MF_Open"},
    {"인쇄", 7, false, "MF_Print"},
    {"캡쳐", 4, false, "MF_SnippingTool"},
    {"파일정보", 3, false, "MF_FileInfo"},
    {"엑셀변환", 5, false, "MF_Excel"},
    {"스타일", 16, false, "Tool_Style"},
    {"파형표시", 39, false, "Tool_Graph"},
    {"디지탈표시", 40, false, "Tool_Table"},
    {"전체확대", 42, false, "Tool_Whole"},
    {"확대", 23, false, "MV_ZoomIn"},
    {"축소", 24, false, "MV_ZoomOut"},
    {"표시설정", 41, false, "M_DisplaySet"},
    {"데이타검색", 13, false, "MT_DataFind"},
    {"채널 합치기", 43, true, "Tool_Merge"},
    {"데이타 분활", 44, true, "Tool_Splitter"},
};

// Menu items with their caption key of [MDIForm], in the order the captions are applied.
const std::pair<const char*, int> kMenuKeys[] = {
    {"M_File", 1},           {"MF_Open", 2},          {"MF_FileInfo", 3},  {"MF_SnippingTool", 4},
    {"MF_Excel", 5},         {"MF_Preview", 6},       {"MF_Print", 7},     {"M_Exit", 8},
    {"M_TimeAxis", 10},      {"MT_RelaTime", 11},     {"MT_AbsTime", 12},  {"MT_DataFind", 13},
    {"M_View", 15},          {"MV_Style", 16},        {"MV_Style_1", 17},  {"MV_Style_2", 18},
    {"MV_Line", 19},         {"MVL_Normal", 20},      {"MVL_Middle", 21},  {"MVL_Thick", 22},
    {"MV_ZoomIn", 23},       {"MV_ZoomOut", 24},      {"MV_Language", 25}, {"MV_Language_KOR", 26},
    {"MV_Language_ENG", 27}, {"MV_Language_CHR", 28}, {"M_YGrid", 29},     {"MY_standard", 31},
    {"MY_Dense1", 32},       {"MY_Dense2", 33},       {"M_XGrid", 30},     {"MX_Standard", 31},
    {"MX_Dense1", 32},       {"MX_Dense2", 33},       {"M_Window", 38},    {"M_DisplaySet", 41},
};

}  // namespace

void Guarded(const QString& where, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        if (auto* main = dynamic_cast<QMainWindow*>(MDIForm1 ? MDIForm1->Window() : nullptr))
            main->statusBar()->showMessage(where + ": " + QString::fromUtf8(e.what()), 8000);
    }
}

void MainForm::RegisterCommand(const QString& name, Command command) {
    Commands()[name] = std::move(command);
}

MainForm::MainForm() {
    setObjectName("MDIForm1");
    setWindowTitle("Tarvello");
    mdi_ = new QMdiArea(this);
    mdi_->setBackground(QColor(0x80, 0x80, 0x80));
    // A closed window hands the focus to the one the user was in before it, as windows lying
    // one on another do; the frames leave the area while hidden, so the order they were added
    // in says nothing of that.
    mdi_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(mdi_);
    BuildMenus();
    BuildToolBar();
    panel1_ = new QLabel("Tarvello(Ver 25.10.02)", this);
    statusBar()->addWidget(panel1_);
    resize(StartSize());
    // A load that did not run inside a command (the merge window's combine) ends by itself;
    // the commands that waited for it run from the event loop, once its handler has returned.
    LoadGuard::OnLoadsEnded([this] { QTimer::singleShot(0, this, [this] { RunWaiting(); }); });
}

// The design size, but never more than the screen offers: on a 1280 x 800 screen the status bar
// would otherwise sit below its edge. The frame's own title bar is not known before the window
// manager maps it, so some room is left for it.
QSize MainForm::StartSize() const {
    const QSize design(1280, 860);
    const QScreen* s = screen();
    if (!s) return design;
    constexpr int kFrameAllowance = 40;
    const QSize room = s->availableGeometry().size() - QSize(0, kFrameAllowance);
    return design.boundedTo(room);
}

MainForm::~MainForm() {
    LoadGuard::OnLoadsEnded({});
    if (MDIForm1 == this) MDIForm1 = nullptr;
    for (const QPointer<QMdiSubWindow>& frame : frames_)
        if (frame && !frame->parent()) delete frame;
}

void MainForm::Keep(const QString& name, QAction* action) {
    auto item = std::make_unique<MenuItem>(action, true);
    items_[name] = item.get();
    owned_.push_back(std::move(item));
}

QAction* MainForm::AddItem(QMenu* menu, const QString& name, const QString& designCaption,
                           bool enabled, bool checkable) {
    QAction* a = menu->addAction(designCaption);
    a->setObjectName(name);
    a->setCheckable(checkable);
    Keep(name, a);
    a->setEnabled(enabled);
    connect(a, &QAction::triggered, this, [this, name, a] {
        // A click checks or unchecks the item by itself; a command that waits leaves the mark
        // as it was until it runs and sets the marks it owns.
        if (!Run(name) && a->isCheckable()) a->setChecked(!a->isChecked());
    });
    return a;
}

void MainForm::BuildMenus() {
    // A menu of the menu bar (parent null) or a submenu, reached by name like an item.
    auto menu = [this](QMenu* parent, const QString& name, const QString& caption, bool enabled) {
        QMenu* m = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
        m->setObjectName(name);
        m->menuAction()->setObjectName(name);
        Keep(name, m->menuAction());
        m->menuAction()->setEnabled(enabled);
        menus_[name] = m;
        return m;
    };
    auto top = [&](const QString& name, const QString& caption, bool enabled = true) {
        return menu(nullptr, name, caption, enabled);
    };
    auto sub = [&](QMenu* parent, const QString& name, const QString& caption, bool enabled) {
        return menu(parent, name, caption, enabled);
    };
    QMenu* file = top("M_File", "파일");
    AddItem(file, "MF_Open", "열기");
    AddItem(file, "MF_FileInfo", "파일정보", false);
    AddItem(file, "MF_SnippingTool", "캡쳐", false);
    AddItem(file, "MF_Excel", "엑셀변환", false);
    AddItem(file, "MF_Preview", "인쇄미리보기", false);
    AddItem(file, "MF_Print", "인쇄", false);
    file->addSeparator();
    AddItem(file, "M_Exit", "종료");

    QMenu* time = top("M_TimeAxis", "시간축", false);
    AddItem(time, "MT_RelaTime", "상대시간", true, true);
    AddItem(time, "MT_AbsTime", "절대시간", true, true)->setChecked(true);
    AddItem(time, "MT_DataFind", "데이타검색");

    QMenu* view = top("M_View", "표시");
    QMenu* style = sub(view, "MV_Style", "스타일", false);
    AddItem(style, "MV_Style_1", "밝게", false, true);
    AddItem(style, "MV_Style_2", "어둡게", false, true);
    QMenu* line = sub(view, "MV_Line", "선", false);
    AddItem(line, "MVL_Normal", "표준", false, true);
    AddItem(line, "MVL_Middle", "중간", false, true);
    AddItem(line, "MVL_Thick", "두껍게", false, true);
    AddItem(view, "MV_ZoomIn", "확대", false);
    AddItem(view, "MV_ZoomOut", "축소", false);
    QMenu* lang = sub(view, "MV_Language", "언어", true);
    AddItem(lang, "MV_Language_KOR", "한국어", true, true);
    AddItem(lang, "MV_Language_ENG", "영어", true, true);
    AddItem(lang, "MV_Language_CHR", "중국어", true, true);

    QMenu* y = top("M_YGrid", "Y축", false);
    AddItem(y, "MY_standard", "표준그리드", true, true);
    AddItem(y, "MY_Dense1", "밀집그리드1", true, true);
    AddItem(y, "MY_Dense2", "밀집그리드2", true, true);
    QMenu* x = top("M_XGrid", "X축", false);
    AddItem(x, "MX_Standard", "표준그리드", true, true);
    AddItem(x, "MX_Dense1", "밀집그리드1", true, true);
    AddItem(x, "MX_Dense2", "밀집그리드2", true, true);

    QMenu* win = top("M_Window", "윈도우", false);
    for (int i = 1; i <= 2; ++i) AddItem(win, WindowEntry(i), "", true, true);
    // A top-level item with a command of its own.
    QAction* display = menuBar()->addAction("표시설정");
    display->setObjectName("M_DisplaySet");
    Keep("M_DisplaySet", display);
    display->setEnabled(false);
    connect(display, &QAction::triggered, this, [this] { Run("M_DisplaySet"); });

    // Items whose command is not part of this build stay disabled.
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        const QString& name = it.key();
        const bool isMenu = menus_.contains(name) || name.startsWith("MW_Dis");
        if (!isMenu && !Commands().contains(name)) {
            it.value()->SetBuilt(false);
            it.value()->Action()->setEnabled(false);
        }
    }
}

void MainForm::BuildToolBar() {
    toolbar_ = addToolBar("Toolbar");
    toolbar_->setObjectName("Toolbar");
    toolbar_->setMovable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->setIconSize(QSize(28, 28));
    for (int i = 1; i <= 15; ++i) {
        const ButtonDef& def = kButtons[i - 1];
        QAction* a = toolbar_->addAction(ToolPicture(i), QString::fromUtf8(def.caption));
        a->setObjectName(QString("Button%1").arg(i));
        const bool built = Commands().contains(def.command);
        auto item = std::make_unique<MenuItem>(a, built);
        a->setEnabled(def.enabled && built);
        buttons_.push_back(item.get());
        owned_.push_back(std::move(item));
        connect(a, &QAction::triggered, this, [this, i] { Toolbar_ButtonClick(i); });
    }
}

MenuItem& MainForm::Menu(const QString& name) {
    auto it = items_.find(name);
    if (it == items_.end()) Fail("Menu item " + name.toStdString() + " does not exist");
    return *it.value();
}

MenuItem& MainForm::ToolButton(int index) {
    if (index < 1 || index > 15) Fail("Index out of bounds");
    return *buttons_[static_cast<size_t>(index - 1)];
}

QString MainForm::StatusPanel1() const {
    return panel1_->text();
}
void MainForm::SetStatusPanel1(const QString& text) {
    panel1_->setText(text);
}

bool MainForm::Run(const QString& name) {
    const Command command = CommandOf(name);
    if (!command) return true;
    // A file's load lets window events run before its command has ended, and so does the
    // merge window's combine. A command chosen then would act on a set half loaded, or have
    // its windows and tools undone by the rest of the load: it waits and runs, once, when the
    // running command and the load have ended. Leaving the viewer and starting the splitter
    // touch no set and go at once.
    const bool atOnce = name == "M_Exit" || name == "Tool_Splitter";
    if ((running_ > 0 || LoadGuard::Busy()) && !atOnce) {
        if (!waiting_.contains(name)) waiting_.append(name);
        return false;
    }
    {
        struct Running {
            int& depth;
            explicit Running(int& d) : depth(d) { ++depth; }
            ~Running() { --depth; }
        } running(running_);
        Guarded(name, [&] { command(*this); });
    }
    RunWaiting();
    return true;
}

void MainForm::RunWaiting() {
    while (running_ == 0 && !LoadGuard::Busy() && !waiting_.isEmpty()) Run(waiting_.takeFirst());
}

bool MainForm::CommandRunning() const {
    return running_ > 0;
}

// The registered commands, and the window menu's entries: window commands like the others.
MainForm::Command MainForm::CommandOf(const QString& name) {
    if (auto it = Commands().find(name); it != Commands().end()) return it.value();
    for (int i = 1; i <= 2; ++i)
        if (name == WindowEntry(i)) return [i](MainForm& main) { main.MW_Dis_Click(i); };
    return {};
}

QString MainForm::WindowEntry(int index) {
    return QString("MW_Dis(%1)").arg(index);
}

void MainForm::Click(const QString& name) {
    Run(name);
}

void MainForm::Toolbar_ButtonClick(int index) {
    if (index < 1 || index > 15) return;
    Run(kButtons[index - 1].command);
}

void MainForm::ApplyMenuLanguage() {
    if (LangCode == "KOR" || LangCode == "ENG" || LangCode == "CHR") {
        Menu("MV_Language_KOR").SetChecked(LangCode == "KOR");
        Menu("MV_Language_ENG").SetChecked(LangCode == "ENG");
        Menu("MV_Language_CHR").SetChecked(LangCode == "CHR");
    }
    for (const auto& [name, key] : kMenuKeys) Menu(name).SetCaption(Lang.MDIFormText(key));
    for (int i = 1; i <= 15; ++i) ToolButton(i).SetCaption(Lang.MDIFormText(kButtons[i - 1].key));
}

void MainForm::MW_Dis_Click(int index) {
    try {
        Menu("MW_Dis(1)").SetChecked(index == 1);
        Menu("MW_Dis(2)").SetChecked(index == 2);
        GraphWindowFace* w = frmObject(index);
        if (!w) return;
        w->Show();
        w->Window()->setFocus();
    } catch (const RuntimeError&) {
    }
}

void MainForm::closeEvent(QCloseEvent* e) {
    waiting_.clear();  // nothing chosen before leaving runs after it
    // Unloading the main window first unloads its open children, whose handlers run.
    for (int k = 1; k <= kSets; ++k) {
        if (frmDigital(k) && frmDigital(k)->IsLoaded())
            Guarded("Unload", [&] { frmDigital(k)->Unload(); });
        if (frmObject(k) && frmObject(k)->IsLoaded())
            Guarded("Unload", [&] { frmObject(k)->Unload(); });
    }
    e->accept();
}

}  // namespace tv

namespace tv {

void MainForm::MDIForm_Load() {
    // The window objects are created once per run; set 3 is loaded on first use.
    for (int k = 1; k <= 2; ++k) {
        graphs_[k - 1] = new frmDataGraph_1(k, mdi_);
        tables_[k - 1] = new frmDataDigital_1(k, mdi_);
        frmObject(k) = graphs_[k - 1];
        frmDigital(k) = tables_[k - 1];
    }
    auto* merge = new frmDataGraph_3(mdi_);
    auto* mergeTable = new frmDataDigital_3(mdi_);
    frmObject(3) = merge;
    frmDigital(3) = mergeTable;
    frames_ = {graphs_[0]->SubWindow(), tables_[0]->SubWindow(), graphs_[1]->SubWindow(),
               tables_[1]->SubWindow(), merge->SubWindow(),      mergeTable->SubWindow()};
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        // Only a shown window becomes active; the area may pick a hidden one by itself.
        if (!sub || !sub->isVisible()) return;
        for (int k = 1; k <= 2; ++k) {
            if (graphs_[k - 1]->SubWindow() == sub)
                Guarded("Form_Activate", [&] { graphs_[k - 1]->Form_Activate(); });
            if (tables_[k - 1]->SubWindow() == sub)
                Guarded("Form_Activate", [&] { tables_[k - 1]->Form_Activate(); });
        }
    });
    WinUsed(1) = false;
    WinUsed(2) = false;
    frmNo = 1;
    ApplyMenuLanguage();
    for (int k = 1; k <= 2; ++k) {
        graphs_[k - 1]->Load();
        tables_[k - 1]->Load();
    }
}

frmDataGraph_1* MainForm::Graph(int k) const {
    return graphs_[k - 1];
}
frmDataDigital_1* MainForm::Table(int k) const {
    return tables_[k - 1];
}

}  // namespace tv
