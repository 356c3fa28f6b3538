#pragma once
// The viewer's MDI frame: menus, tool bar, status bar and the window sets' child windows.
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

#include "faces.h"

class QMdiArea;
class QLabel;
class QMenu;
class QMdiSubWindow;
class QToolBar;

namespace tv {

class frmDataGraph_1;
class frmDataDigital_1;

class MainForm : public QMainWindow, public MainWindowFace {
    Q_OBJECT
  public:
    MainForm();
    ~MainForm() override;

    // MainWindowFace
    QWidget* Window() override { return this; }
    MenuItem& Menu(const QString& name) override;
    MenuItem& ToolButton(int index) override;
    QString StatusPanel1() const override;
    void SetStatusPanel1(const QString& text) override;
    bool IsMaximized() const override { return isMaximized(); }
    void MW_Dis_Click(int index) override;
    bool CommandRunning() const override;

    QMdiArea* MdiArea() const { return mdi_; }
    frmDataGraph_1* Graph(int k) const;    // 1, 2
    frmDataDigital_1* Table(int k) const;  // 1, 2
    // Menu captions and language check marks from the current texts.
    void ApplyMenuLanguage();
    // Creates the window sets and loads graph and table windows 1 and 2, hidden.
    void MDIForm_Load();
    // Runs the command of a tool button (1..15).
    void Toolbar_ButtonClick(int index);
    // Runs the command of a menu item by name, as a click would.
    void Click(const QString& name);

    // The commands behind the menu items and buttons. Each is registered by the file that
    // builds it; an item without a registered command stays disabled.
    using Command = std::function<void(MainForm&)>;
    static void RegisterCommand(const QString& name, Command command);

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    QAction* AddItem(QMenu* menu, const QString& name, const QString& designCaption,
                     bool enabled = true, bool checkable = false);
    void BuildMenus();
    QSize StartSize() const;
    void Keep(const QString& name, QAction* action);  // reachable through Menu(name)
    void BuildToolBar();
    // Runs the command now, or, while another runs or a load lets window events run, keeps it
    // waiting for them and gives false.
    bool Run(const QString& name);
    void RunWaiting();
    static Command CommandOf(const QString& name);
    static QString WindowEntry(int index);  // the window menu's entry for set 1 or 2

    QMdiArea* mdi_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QLabel* panel1_ = nullptr;
    QMap<QString, MenuItem*> items_;
    int running_ = 0;      // commands running, a load inside one letting window events run
    QStringList waiting_;  // commands chosen meanwhile, in the order chosen
    std::vector<std::unique_ptr<MenuItem>> owned_;
    std::vector<MenuItem*> buttons_;  // 1..15 at [0..14]
    QMap<QString, QMenu*> menus_;
    frmDataGraph_1* graphs_[2] = {nullptr, nullptr};
    frmDataDigital_1* tables_[2] = {nullptr, nullptr};
    // The data windows' frames; a hidden one is out of the area, so the area does not own it.
    std::vector<QPointer<QMdiSubWindow>> frames_;
};

// The last catch of every handler entered from Qt: a failure ends the handler, never the
// viewer; it is reported in the main window's status bar.
void Guarded(const QString& where, const std::function<void()>& body);

}  // namespace tv
