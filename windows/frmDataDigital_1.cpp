/*
 * Builds the table window of one window set, loads it on demand, and fills it from that set's
 * records. The constructor places the record grid and a frame holding a two-column grid at design
 * geometry given in twips, connects the grids' signals to the handlers, and registers the window
 * as an MDI child. Load and Unload toggle loaded_ and run at most once each per cycle; Form_Load
 * saves the control sizes for the proportional layout, then fills and locks the grids only when
 * the set has a file path. ShowDigitalData picks the value columns and headings from the sheet
 * layout of the set's model.
 */
#include "frmDataDigital_1.h"

#include <QEvent>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "captions.h"
#include "fpspread.h"
#include "mdichild.h"
#include "modDefine.h"
#include "modeltable.h"

namespace tv {
namespace {

// Pixels of a design geometry in twips.
QRect Twips(int left, int top, int width, int height) {
    // Rounds to the nearest pixel; adding 0.5 before truncation only rounds correctly because all
    // design values are non-negative.
    auto px = [](int t) { return static_cast<int>(t / kTwipsPerPixel + 0.5f); };
    return QRect(px(left), px(top), px(width), px(height));
}

}  // namespace

frmDataDigital_1::frmDataDigital_1(int number, QMdiArea* area) : k_(number), area_(area) {
    setObjectName(ClassName());
    fpSpread1 = new fpSpread(this);
    fpSpread1->setObjectName("fpSpread1");
    fpSpread1->setGeometry(Twips(120, 120, 10020, 9495));
    frame1_ = new QGroupBox(this);
    frame1_->setObjectName("Frame1");
    frame1_->setGeometry(Twips(10200, 120, 4095, 5415));
    fpSpread2 = new fpSpread(frame1_);
    fpSpread2->setObjectName("fpSpread2");
    fpSpread2->setGeometry(Twips(240, 360, 3735, 4815));
    fpSpread2->SetMaxCols(2);
    // The grids' fonts follow the window's height: their columns and rows follow the fonts.
    fpSpread1->SetColumnsFollowFont(true);
    fpSpread2->SetColumnsFollowFont(true);
    // The key is passed by reference so the handler can overwrite it; both key handlers set it to
    // 0.
    connect(fpSpread1, &fpSpread::KeyFilter, this, [this](int16_t& k) { fpSpread1_KeyFilter(k); });
    connect(fpSpread2, &fpSpread::KeyFilter, this, [this](int16_t& k) { fpSpread2_KeyFilter(k); });
    connect(fpSpread1, &fpSpread::NoOpEvent, this, [this] { fpSpread1_NoOpEvent(); });
    connect(fpSpread1, &fpSpread::RowsSelected, this,
            [this](int c, int64_t r, int c2, int64_t r2) { fpSpread1_RowsSelected(c, r, c2, r2); });
    // Design size less fixed amounts, converted the same way as the control geometry.
    resize(Twips(0, 0, 14500 - 120, 10155 - 400).size());
    // Must follow the resize, so the child is added with the window at its design size.
    sub_ = AddDataChild(area_, this, layout_.ReferencePixels());
}

void frmDataDigital_1::SetFrame1Caption(const QString& caption) {
    frame1_->setTitle(caption);
}

void frmDataDigital_1::Load() {
    if (loaded_) return;
    loaded_ = true;
    // Restores the design state before Form_Load, so every load starts from the same controls.
    StartFromDesign(this, design_);
    Form_Load();
    // A frame shown again keeps its size, so no resize comes to scale the design geometry.
    layout_.ResizeControls();
}

void frmDataDigital_1::Show() {
    Load();
    // When the window could not be shown as an MDI child, it is shown as a plain top-level widget.
    if (!ShowDataChild(area_, sub_)) {
        show();
    }
}

void frmDataDigital_1::Unload() {
    // A second Unload, or one before any Load, does nothing.
    if (!loaded_) return;
    loaded_ = false;
    // Unloading discards the grids; the next load rebuilds them from the set's columns.
    design_.Restore();
    HideDataChild(sub_);
}

bool frmDataDigital_1::eventFilter(QObject* watched, QEvent* e) {
    // Closing the frame only hides and unloads the window: the event is ignored and consumed, so
    // the subwindow and this widget survive for the next Show.
    if (IsFrameClose(watched, e, sub_)) {
        Form_QueryUnload();
        e->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

void frmDataDigital_1::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Resizes before the first load are skipped because layout_ has no saved sizes until
    // Form_Load.
    if (loaded_) Form_Resize();
}

void frmDataDigital_1::Form_Load() {
    // Must run before any ResizeControls, which scales from these saved sizes.
    layout_.SaveSizes(this, {fpSpread1, frame1_, fpSpread2});
    SetDigitalCaption(k_);
    // With no file path the grids stay editable and keep the design's empty columns.
    if (!FilePath(k_).isEmpty()) {
        ShowDigitalData();
        fpSpread1->SetReadOnly(true);
        fpSpread2->SetReadOnly(true);
    }
}

void frmDataDigital_1::Form_Activate() {
    // Records this set as the active window number in a shared global.
    frmNo = static_cast<int16_t>(k_);
}

void frmDataDigital_1::Form_QueryUnload() {
    HideDataChild(sub_);
    Unload();
}

void frmDataDigital_1::Form_Resize() {
    layout_.ResizeControls();
}

void frmDataDigital_1::ShowDigitalData() {
    try {
        const WindowData& d = DataRec(k_);
        // Set before any layout is chosen, so even the early return below leaves the grid sized to
        // the record count.
        fpSpread1->SetMaxRows(RecCount(k_));
        const QString& model = ModelName(k_);
        const QString& tag = ChannelTag(k_);
        const LangTable& L = Lang;
        QStringList heads;
        std::vector<const TextColumn*> columns;
        // Three headings per channel, the first prefixed with the channel number, for example
        // "CH2_" and then DigitalText(6).
        auto channelHeads = [&](int channels) {
            for (int ch = 1; ch <= channels; ++ch) {
                heads << QString("CH%1_").arg(ch) + L.DigitalText(6) << L.DigitalText(7)
                      << L.DigitalText(8);
            }
        };
        const std::vector<const TextColumn*> valueColumns{&d.PV1, &d.SP1, &d.MV1, &d.PV2, &d.SP2,
                                                          &d.MV2, &d.PV3, &d.SP3, &d.MV3};
        // Takes the first n of PV1, SP1, MV1, PV2 and so on; a two-channel sheet gets 6 columns,
        // PV1 through MV2.
        const auto firstSlots = [&](int n) {
            return std::vector<const TextColumn*>(valueColumns.begin(), valueColumns.begin() + n);
        };
        const ModelInfo& m = ModelInfoOf(model);
        // A model whose layout depends on "all channels" shows one tagged channel (layout A) when
        // the set holds one channel and three channels (layout E) when it holds all.
        const bool variantAll = m.sheet == SheetLayout::VariantByAll && AllChannels(k_);
        if (m.sheet == SheetLayout::OneChannel ||
            (m.sheet == SheetLayout::VariantByAll && !variantAll)) {  // layout A
            heads << tag + " " + L.DigitalText(6) << tag + " " + L.DigitalText(7)
                  << tag + " " + L.DigitalText(8);
            columns = firstSlots(3);
        } else if (m.sheet == SheetLayout::TwoChannels) {  // B
            channelHeads(2);
            columns = firstSlots(6);
        } else if (m.sheet == SheetLayout::FourValue) {  // Z
            heads << L.DigitalText(6) << L.DigitalText(7) << L.GraphText(21) << L.GraphText(22);
            columns = firstSlots(3);
            // The fourth column is whichever slot holds value 4 for this model, not a fixed one.
            columns.push_back(&SlotColumn(d, SlotOfValue(model, 4)));
        } else if (m.sheet == SheetLayout::Keys) {  // C, D
            for (int k = m.statFirstKey; k < m.statFirstKey + m.statRows; ++k)
                heads << L.DigitalText(k);
            // The heading keys run from statFirstKey for statRows entries, one column per key, for
            // example keys 10, 11, 12 when statFirstKey is 10 and statRows is 3.
            columns = firstSlots(m.statRows);
        } else if (variantAll) {  // E
            channelHeads(3);
            columns = firstSlots(9);
        } else {
            return;  // no layout: only the row count
        }
        // One more column than the value columns, because column 1 holds the time.
        fpSpread1->SetMaxCols(static_cast<int>(columns.size()) + 1);
        // The clip text starts with a tab, so the first cell of the heading row stays empty, then
        // the time heading and the value headings follow.
        fpSpread1->SetClip("\t" + (QStringList{L.DigitalText(5)} + heads).join('\t'));
        fpSpread1->SetArray(1, 1, d.Time);
        int col = 2;
        for (const TextColumn* c : columns) {
            // An unsized column stops the fill here; columns placed before it stay in the grid.
            if (!c->Sized()) Fail("Subscript out of range");
            fpSpread1->SetArray(col++, 1, *c);
        }
    } catch (const std::exception&) {
        // Ends here, keeping the columns filled before.
    }
}

}  // namespace tv
