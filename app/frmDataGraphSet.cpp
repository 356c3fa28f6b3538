/*
 * Builds and runs the graph settings dialog. It has twelve colour swatches: nine plot slots in
 * three columns of measured, set and output rows, then the colours of the first Y axis, the output
 * axis and the time axis. It also holds the first Y axis's minimum and maximum. Form_Load fills
 * the swatches from the stored colours, shows only the columns the set's model uses, and fills the
 * scale fields. A FieldCheck restricts the scale keys and refuses a minimum not below the maximum.
 * Set flushes that check, then writes the colours and scale to the stored settings and the graph
 * windows. If the time-axis colour changes the style, it also changes the frame colour with it,
 * then saves. Defaults changes only the dialog's fields.
 */
#include "frmDataGraphSet.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "MDIForm1.h"
#include "cmd_view.h"
#include "cwgraph.h"
#include "error.h"
#include "fieldcheck.h"
#include "frmDataGraph_1.h"
#include "modDefine.h"
#include "modeltable.h"
#include "msgbox.h"
#include "numtext.h"
#include "settings.h"

namespace tv {
namespace {

constexpr int kRowHeight = 26;
constexpr const char* kProgramTitle = "Tarvello";

// Default colours of the swatches 1..12: the nine plots, then the first Y axis, the output
// axis and the time axis.
constexpr VbColor kDefaultColors[13] = {0,        0xFF,     0xFF00FF, 0xFFC0FF, 0xFF8080,
                                        0xFFFF80, 0xC0FFFF, 0xC00000, 0x80FFFF, 0xC0C000,
                                        0xFF,     0x80FF,   0xFFFFFF};

// A colour as a non-negative value.
VbColor AbsColor(VbColor c) {
    // INT32_MIN has no positive counterpart, so negating it would overflow. Any other negative
    // colour is negated, so -255 becomes 255.
    if (c == INT32_MIN) Fail("Overflow");
    return c < 0 ? -c : c;
}

}  // namespace

ColorShape::ColorShape(QWidget* parent) : QWidget(parent) {
    setFixedSize(44, 20);
}

void ColorShape::SetFillColor(VbColor c) {
    fill_ = c;
    update();
}

void ColorShape::SetBorderColor(VbColor c) {
    border_ = c;
    update();
}

// The border rectangle is drawn one pixel smaller so that its right and bottom edges fall inside
// the widget.
void ColorShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ToQColor(fill_));
    p.setPen(ToQColor(border_));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// The colour dialog belongs to this dialog; the design title is replaced by ApplyLanguage.
frmDataGraphSet::frmDataGraphSet(QWidget* parent) : QDialog(parent), dlgColor_(this) {
    setObjectName("frmDataGraphSet");
    setWindowTitle("측트랜드 표시 설정");
    setModal(true);
    BuildControls();
}

void frmDataGraphSet::BuildControls() {
    // Indices 0, 1, 2 and 7..14 are created, and 3..6 and 13 never are. Label1 refuses those
    // through its null test.
    auto label = [this](QWidget* parent, int index, const QString& text) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(QString("Label1(%1)").arg(index));
        label1_[static_cast<size_t>(index)] = l;
        return l;
    };
    // Swatch k gets a ColorShape and a "..." button; the click opens the colour choice for that
    // same k.
    auto swatch = [this](QWidget* parent, int index) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        auto* s = new ColorShape(parent);
        s->setObjectName(QString("Shape(%1)").arg(index));
        shape_[static_cast<size_t>(index)] = s;
        auto* b = new QPushButton("...", parent);
        b->setObjectName(QString("Command3(%1)").arg(index));
        b->setFixedSize(28, 22);
        b->setAutoDefault(false);
        command3_[static_cast<size_t>(index)] = b;
        connect(b, &QPushButton::clicked, this, [this, index] {
            Guarded("Command3_Click", [this, index] { Command3_Click(index); });
        });
        row->addWidget(s);
        row->addWidget(b);
        row->addStretch();
        return row;
    };
    // A column of the plot grid: its heading, then the PV, SP and MV swatches of three slots.
    auto column = [&](QWidget* box, int headIndex, const QString& head, int firstSlot) {
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(6);
        QLabel* h = label(box, headIndex, head);
        h->setFixedHeight(kRowHeight);
        v->addWidget(h);
        for (int k = firstSlot; k < firstSlot + 3; ++k) {
            auto* cell = new QWidget(box);
            cell->setFixedHeight(kRowHeight);
            cell->setLayout(swatch(cell, k));
            v->addWidget(cell);
        }
    };

    auto* frame10 = new QGroupBox(this);
    frame10->setObjectName("Frame10");
    auto* plotGrid = new QVBoxLayout(frame10);
    plotGrid->addWidget(label(frame10, 0, ""));
    auto* columns = new QHBoxLayout;
    columns->setSpacing(14);
    // A blank cell of heading height sits on top, so the three row names line up with the swatch
    // rows of each column.
    auto* rowNames = new QWidget(frame10);
    {
        auto* v = new QVBoxLayout(rowNames);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(6);
        auto* blank = new QLabel(rowNames);
        blank->setFixedHeight(kRowHeight);
        v->addWidget(blank);
        const char* names[3] = {"측  정  값", "설  정  값", "출  력  량"};
        for (int r = 0; r < 3; ++r) {
            QLabel* l = label(rowNames, 7 + r, QString::fromUtf8(names[r]));
            l->setFixedHeight(kRowHeight);
            v->addWidget(l);
        }
    }
    auto* column1 = new QWidget(frame10);
    // Slots 1..3 have heading label 1, slots 4..6 heading label 2 in frame1_, and slots 7..9
    // heading label 14 in frame2_. Only the two frames can be hidden.
    column(column1, 1, "온도", 1);
    frame1_ = new QWidget(frame10);
    frame1_->setObjectName("Frame1");
    column(frame1_, 2, "습도", 4);
    frame2_ = new QWidget(frame10);
    frame2_->setObjectName("Frame2");
    column(frame2_, 14, "저온실", 7);
    columns->addWidget(rowNames);
    columns->addWidget(column1);
    columns->addWidget(frame1_);
    columns->addWidget(frame2_);
    columns->addStretch();
    plotGrid->addLayout(columns);
    plotGrid->addStretch();

    auto* frame3 = new QGroupBox(this);
    frame3->setObjectName("Frame3");
    auto* axisGrid = new QGridLayout(frame3);
    axisGrid->setVerticalSpacing(6);
    const char* axes[3] = {"온 도 측", "출 력 측", "시 간 측"};
    for (int i = 0; i < 3; ++i) {
        QLabel* l = label(frame3, 10 + i, QString::fromUtf8(axes[i]));
        l->setFixedHeight(kRowHeight);
        axisGrid->addWidget(l, i, 0);
        // Axis swatches 10..12, with labels of the same indices.
        axisGrid->addLayout(swatch(frame3, 10 + i), i, 1);
    }

    auto* frame11 = new QGroupBox(this);
    frame11->setObjectName("Frame11");
    auto* scale = new QGridLayout(frame11);
    const char* scaleTexts[3] = {"스케일", "최  대  값", "최  소  값"};
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(QString::fromUtf8(scaleTexts[i]), frame11);
        l->setObjectName(QString("Label3(%1)").arg(i));
        label3_[static_cast<size_t>(i)] = l;
    }
    for (int i = 0; i < 2; ++i) {
        auto* f = new QLineEdit(frame11);
        f->setObjectName(QString("PVZoom(%1)").arg(i));
        f->setAlignment(Qt::AlignRight);
        f->setFixedWidth(90);
        pvZoom_[static_cast<size_t>(i)] = f;
    }
    // The maximum (pvZoom_[1]) is placed above the minimum (pvZoom_[0]); index 0 is the minimum
    // and index 1 the maximum, as in YRange.
    scale->addWidget(label3_[0], 0, 0, 1, 2);
    scale->addWidget(label3_[1], 1, 0);
    scale->addWidget(pvZoom_[1], 1, 1);
    scale->addWidget(label3_[2], 2, 0);
    scale->addWidget(pvZoom_[0], 2, 1);

    command4_ = new QPushButton("초기값", this);
    command4_->setObjectName("Command4");
    command1_ = new QPushButton("설   정", this);
    command1_->setObjectName("Command1");
    command2_ = new QPushButton("취   소", this);
    command2_->setObjectName("Command2");
    for (QPushButton* b : {command4_, command1_, command2_}) b->setAutoDefault(false);
    // Set is the only default button, so Enter applies.
    command1_->setDefault(true);
    connect(command1_, &QPushButton::clicked, this,
            [this] { Guarded("Command1_Click", [this] { Command1_Click(); }); });
    connect(command2_, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(command4_, &QPushButton::clicked, this, [this] {
        Guarded("Command4_Click", [this] {
            // A scale field still to be checked is checked first; a refused field keeps the
            // defaults from running.
            if (check_->Flush()) Command4_Click();
        });
    });

    auto* right = new QVBoxLayout;
    right->addWidget(frame3);
    right->addWidget(frame11);
    right->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(frame10, 1);
    top->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(command4_);
    buttons->addStretch();
    buttons->addWidget(command1_);
    buttons->addWidget(command2_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    check_ = new FieldCheck(
        this, [this](int index, int16_t& key) { PVZoom_KeyPress(index, key); },
        [this](int index) { return PVZoom_LostFocus(index); });
    check_->Watch(pvZoom_[0], 0);
    check_->Watch(pvZoom_[1], 1);
    // Leaving a scale field for cancel runs no check.
    check_->Exempt(command2_);
}

ColorShape* frmDataGraphSet::Shape(int index) const {
    if (index < 1 || index > 12) Fail("Control array element does not exist");
    return shape_[static_cast<size_t>(index)];
}
QPushButton* frmDataGraphSet::Command3(int index) const {
    if (index < 1 || index > 12) Fail("Control array element does not exist");
    return command3_[static_cast<size_t>(index)];
}
QLineEdit* frmDataGraphSet::PVZoom(int index) const {
    if (index < 0 || index > 1) Fail("Control array element does not exist");
    return pvZoom_[static_cast<size_t>(index)];
}
QLabel* frmDataGraphSet::Label1(int index) const {
    if (index < 0 || index > 14 || !label1_[static_cast<size_t>(index)])
        Fail("Control array element does not exist");
    return label1_[static_cast<size_t>(index)];
}
QLabel* frmDataGraphSet::Label3(int index) const {
    if (index < 0 || index > 2) Fail("Control array element does not exist");
    return label3_[static_cast<size_t>(index)];
}
QWidget* frmDataGraphSet::Frame1() const {
    return frame1_;
}
QWidget* frmDataGraphSet::Frame2() const {
    return frame2_;
}

// Text indices used here: 1 for the title, 2 for the plot heading, 8..10 for the rows, 11..13 for
// the scale, 14..16 for the buttons and 17..19 for the axes. The column headings 3..7 are set by
// ShowColumns.
void frmDataGraphSet::ApplyLanguage() {
    const VbArray<QString>& t = Lang.GraphSetText;
    setWindowTitle(t(1));
    Label1(0)->setText(t(2));
    for (int i = 0; i < 3; ++i) Label1(7 + i)->setText(t(8 + i));
    for (int i = 0; i < 3; ++i) Label1(10 + i)->setText(t(17 + i));
    for (int i = 0; i < 3; ++i) Label3(i)->setText(t(11 + i));
    command1_->setText(t(14));
    command2_->setText(t(15));
    command4_->setText(t(16));
}

void frmDataGraphSet::Form_Load() {
    ApplyLanguage();
    // Slots 1..9 take the stored plot colours; 10..12 take the axis colours.
    for (int k = 1; k <= 9; ++k) Shape(k)->SetFillColor(PlotColor(k));
    Shape(10)->SetFillColor(Y1AxisColor);
    Shape(11)->SetFillColor(Y2AxisColor);
    Shape(12)->SetFillColor(XAxisColor);
    ShowColumns();
    // "." whatever the region, as the key filter lets it be typed and the check reads it.
    PVZoom(0)->setText(ValueText15(YRange(0)));
    PVZoom(1)->setText(ValueText15(YRange(1)));
}

void frmDataGraphSet::ShowColumns() {
    const VbArray<QString>& t = Lang.GraphSetText;
    // Headings of the three columns (none: the design text stays) and whether columns 2 and 3
    // are offered.
    std::optional<QString> h1, h2, h3;
    bool show2 = false, show3 = false;
    // The layout comes from the model of the current set's file.
    switch (ModelInfoOf(ModelName(frmNo)).colours) {
        case ColourLayout::DatChannels:
            h1 = "CH1";
            h2 = "CH2";
            show2 = true;
            break;
        case ColourLayout::OneChannel:
            h1 = t(3);
            break;
        case ColourLayout::FourValue:
            h1 = t(3);
            show2 = true;
            // Slots 5 and 6 are the set and output rows of column 2, so that column offers only
            // its measured value.
            for (int k = 5; k <= 6; ++k) {
                Shape(k)->setVisible(false);
                Command3(k)->setVisible(false);
            }
            break;
        case ColourLayout::TempHumidity:
            h1 = t(3);
            h2 = t(4);
            show2 = true;
            break;
        case ColourLayout::ThreeZone:
            h1 = t(5);
            h2 = t(6);
            h3 = t(7);
            show2 = show3 = true;
            break;
        case ColourLayout::ThreeChannelsByAll:
            h1 = t(3);
            // Three channel columns only when the set shows all channels; otherwise one column
            // with the plain heading.
            if (AllChannels(frmNo)) {
                h1 = "CH1 " + t(3);
                h2 = "CH2 " + t(3);
                h3 = "CH3 " + t(3);
                show2 = show3 = true;
            }
            break;
        case ColourLayout::Unknown:
            // Every column is shown and the design headings stay.
            show2 = show3 = true;
            break;
    }
    if (h1) Label1(1)->setText(*h1);
    if (h2) Label1(2)->setText(*h2);
    if (h3) Label1(14)->setText(*h3);
    frame1_->setVisible(show2);
    // Hiding a column does not stop its colours from being applied: Set writes all nine slots.
    frame2_->setVisible(show3);
}

void frmDataGraphSet::Command3_Click(int index) {
    try {
        // The dialog opens on the swatch's colour; a cancelled choice leaves the swatch as it is.
        dlgColor_.Color = Shape(index)->FillColor();
        if (!dlgColor_.ShowColor()) return;
        Shape(index)->SetFillColor(dlgColor_.Color);
        // The border takes the chosen colour too.
        Shape(index)->SetBorderColor(dlgColor_.Color);
    } catch (const std::exception&) {
    }
}

void frmDataGraphSet::PVZoom_KeyPress(int /*index*/, int16_t& key) {
    // Minus and point are allowed anywhere; the check reads only the leading number of the text.
    if (key == 8 || key == '-' || key == '.' || (key >= '0' && key <= '9')) return;
    key = 0;
}

bool frmDataGraphSet::ScaleInOrder() const {
    // Equal values are refused: "0" and "500" pass, "300" and "300" do not.
    return LeadingNumber(PVZoom(0)->text()) < LeadingNumber(PVZoom(1)->text());
}

void frmDataGraphSet::ScaleMessage() {
    MsgBox(Label3(2)->text() + "/" + Label3(1)->text() + " Error", kProgramTitle,
           MsgIcon::Exclamation, this);
}

// Whichever field is left, both are compared. The field just left is reset, to "0" for the minimum
// or "500" for the maximum, and takes the focus back; a minimum of 600 against a maximum of 500
// becomes 0.
bool frmDataGraphSet::PVZoom_LostFocus(int index) {
    if (ScaleInOrder()) return true;
    ScaleMessage();
    PVZoom(index)->setText(index == 0 ? "0" : "500");
    PVZoom(index)->setFocus();
    return false;
}

void frmDataGraphSet::Command4_Click() {
    // Entry 0 of the table is never used. Nothing is applied until Set is clicked.
    for (int k = 1; k <= 12; ++k) Shape(k)->SetFillColor(kDefaultColors[k]);
    PVZoom(0)->setText("0");
    PVZoom(1)->setText("300");
}

void frmDataGraphSet::Command1_Click() {
    // A scale field just left is checked first; a refused field drops the click.
    if (!check_->Flush()) return;
    // A scale whose minimum is not below its maximum shows no values: it is never applied.
    if (!ScaleInOrder()) {
        ScaleMessage();
        return;
    }
    try {
        // The scale is stored first, so the loop below sets each window's axis from it.
        YRange(0) = LeadingNumber(PVZoom(0)->text());
        YRange(1) = LeadingNumber(PVZoom(1)->text());
        // Plot colours and scale go to graph windows 1 to the current set, the merge window
        // only while it is current.
        for (int n = 1; n <= frmNo; ++n) {
            GraphWindowFace* w = frmObject(n);
            if (!w) continue;
            for (int k = 1; k <= 9; ++k) {
                const VbColor c = Shape(k)->FillColor();
                w->CWGraph1->Plots(k).SetLineColor(c);
                w->Label(k)->SetForeColor(c);
                // The graph and its label get the colour as chosen; the stored colour is its
                // absolute value.
                PlotColor(k) = AbsColor(c);
            }
            w->CWGraph1->Axes(3).SetMinimum(YRange(0));
            w->CWGraph1->Axes(3).SetMaximum(YRange(1));
        }
        // A non-zero time-axis colour stands for the dark style. The old style is taken before the
        // colour is overwritten, so changing it from white to black turns dark into bright.
        const bool wasDark = XAxisColor != 0;
        Y1AxisColor = AbsColor(Shape(10)->FillColor());
        Y2AxisColor = AbsColor(Shape(11)->FillColor());
        XAxisColor = AbsColor(Shape(12)->FillColor());
        // A time-axis colour that turns the style takes the style's frame with it, as the
        // style commands do: the frame kept would lie under labels of its own brightness,
        // now and at the next start.
        if (const bool dark = XAxisColor != 0; dark != wasDark) {
            FrameColor = StyleFrameColor(dark);
            // The frame colour is written to the settings only when the style turns.
            WriteSetting("Color", "Frame_Color", QString::number(FrameColor));
        }
        // Axis colours go only to windows 1 and 2.
        for (int n = 1; n <= 2; ++n) {
            GraphWindowFace* w = frmObject(n);
            if (!w) continue;
            CWGraph& g = *w->CWGraph1;
            g.Axes(1).SetLabelsColor(XAxisColor);
            // Each tick colour is read back from its axis's labels colour.
            g.Axes(1).SetMajorTickColor(g.Axes(1).LabelsColor());
            for (const auto& [axis, color] : {std::pair{3, Y1AxisColor}, {2, Y2AxisColor}}) {
                g.Axes(axis).SetLabelsColor(color);
                g.Axes(axis).SetCaptionColor(color);
                g.Axes(axis).SetMajorTickColor(g.Axes(axis).LabelsColor());
            }
            // Both windows take the style the applied time-axis colour stands for, as their
            // load would: a window left in the other style would show its axis labels in the
            // colour of its own background.
            if (auto* graph = dynamic_cast<frmDataGraph_1*>(w)) graph->ApplyStyleSettings();
        }
        // The graph settings are saved and the dialog closed only when every step above succeeded.
        SaveGraphInfo();
        accept();
    } catch (const std::exception&) {
        // Ends at the failing step; what was applied stays, the dialog stays open.
    }
}

void frmDataGraphSet::Command2_Click() {
    reject();
}

void ShowDataGraphSet() {
    // Like the time search: built on the stack, loaded, then shown modally.
    frmDataGraphSet dialog(MDIForm1 ? MDIForm1->Window() : nullptr);
    dialog.Form_Load();
    dialog.exec();
}

}  // namespace tv
