/*
 * Sets the texts of a set's graph and table windows from its model entry and the current language
 * table. Each function finds the window by set number, reads the set's file path, model and
 * channel tag, and writes captions, legend labels and grid heads. A RuntimeError anywhere ends the
 * update quietly, keeping the texts already set. The graph window is loaded first if needed, while
 * an unloaded table window is left alone.
 */
#include "captions.h"

#include <QPushButton>

#include "fpspread.h"
#include "modDefine.h"
#include "modeltable.h"

namespace tv {
namespace {

// A time of 0 stands for no time and shows as an empty text.
QString TimeText(DateTime t) {
    return t == 0 ? QString() : GeneralDateText(t);
}

bool Blank(const QString& tag) {
    return tag.trimmed().isEmpty();
}

// A set whose window was closed shows no file: what described its last file is not its own.
QString ModelOf(int n) {
    return FilePath(n).isEmpty() ? QString() : ModelName(n);
}

void SetLegend(GraphWindowFace& w, int first, const QString& prefix,
               std::initializer_list<int> keys) {
    int slot = first;
    // Labels are filled from first on, one per key: first 4 with keys {4, 5, 6} sets labels 4, 5
    // and 6.
    for (int key : keys) w.Label(slot++)->SetCaption(prefix + Lang.GraphText(key));
}

}  // namespace

void SetGraphCaption(int n) {
    try {
        GraphWindowFace* w = frmObject(n);
        if (!w) return;
        if (!w->IsLoaded()) w->Load();
        const LangTable& L = Lang;
        w->Label(0)->SetCaption(L.GraphText(1));
        w->Label(10)->SetCaption(L.GraphText(2));
        w->Label(11)->SetCaption(L.GraphText(23));
        w->Command2->setText(L.GraphText(24));

        const QString model = ModelOf(n);
        // Without a file, the time fields and the comment line are shown empty rather than read
        // from the set.
        const bool file = !FilePath(n).isEmpty();
        const QString& tag = ChannelTag(n);
        const QString bracketPath = "[" + FilePath(n) + "]";
        auto channels = [&](int count) {
            // A non-blank tag puts a single group, labels 1 to 3, under the tag; otherwise channel
            // ch takes labels 3ch-2 to 3ch, so channel 2 gets 4, 5 and 6.
            if (!Blank(tag)) {
                SetLegend(*w, 1, tag + " ", {4, 5, 6});
                return;
            }
            for (int ch = 1; ch <= count; ++ch)
                SetLegend(*w, 3 * ch - 2, QString("CH %1 ").arg(ch), {4, 5, 6});
        };
        const ModelInfo& m = ModelInfoOf(model);
        // A model without a graph layout keeps the caption as it was, and the information line
        // below still reads it.
        if (m.graph != GraphLayout::None) w->SetCaption(L.GraphText(m.captionKey) + bracketPath);
        if (m.graph == GraphLayout::Channels) {
            channels(m.legendChannels);
        } else if (m.graph == GraphLayout::Keys) {
            int slot = 1;
            // Zero keys are skipped without using a label, so the labels set stay contiguous.
            for (int key : m.graphKeys)
                if (key != 0) w->Label(slot++)->SetCaption(L.GraphText(key));
        }

        w->Label4(0)->SetCaption(L.FileinfoText(2) + " : " + w->Caption());
        w->Label4(1)->SetCaption(L.FileinfoText(3) + " :  " + model + QString(20, ' ') +
                                 L.FileinfoText(4) + " : " + TimeText(file ? TimeFirst(n) : 0) +
                                 QString(15, ' ') + L.FileinfoText(5) + " : " +
                                 TimeText(file ? TimeLast(n) : 0));
        w->Label4(2)->SetCaption(L.FileinfoText(6) + " :  " + (file ? PrintComment(n) : QString()));
    } catch (const RuntimeError&) {
    }
}

void SetDigitalCaption(int n) {
    try {
        TableWindowFace* t = frmDigital(n);
        GraphWindowFace* g = frmObject(n);
        // The merge table has no grids of this layout; only the tables of sets 1 and 2 do.
        if (!t || !t->IsLoaded() || !g || !t->fpSpread1 || !t->fpSpread2) return;
        const LangTable& L = Lang;
        t->SetCaption(g->Caption());
        t->SetFrame1Caption(L.DigitalText(1));
        t->fpSpread2->SetClip("\t" + L.DigitalText(3) + "\t" + L.DigitalText(4));

        const QString model = ModelOf(n);
        const QString& tag = ChannelTag(n);
        const QString bracketPath = "[" + FilePath(n) + "]";
        auto heads = [&](int captionKey, const QStringList& row, const QStringList& column) {
            t->SetCaption(L.DigitalText(captionKey) + bracketPath);
            t->fpSpread1->SetClip("\t" + row.join('\t'));
            t->fpSpread2->SetClip("\r" + column.join('\r'));
        };
        auto range = [&](int from, int to) {
            QStringList s;
            for (int k = from; k <= to; ++k) s << L.DigitalText(k);
            return s;
        };
        const ModelInfo& m = ModelInfoOf(model);
        // Without a statistics caption key, the table keeps the caption copied from the graph
        // window above.
        if (m.statCaptionKey != 0) {
            // The names are statRows consecutive language keys: first key 10 with 3 rows gives
            // keys 10, 11 and 12.
            const QStringList names = range(m.statFirstKey, m.statFirstKey + m.statRows - 1);
            QStringList row{L.DigitalText(5)};
            // The heading row begins with DigitalText(5); the names get the channel tag and a
            // space when the model marks them tagged, while the column head keeps the bare names.
            for (const QString& name : names) row << (m.statTagged ? tag + " " + name : name);
            heads(m.statCaptionKey, row, names);
        }
    } catch (const RuntimeError&) {
    }
}

}  // namespace tv
