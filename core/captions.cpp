#include "captions.h"

#include <QPushButton>

#include "fpspread.h"
#include "modDefine.h"

namespace tv {
namespace {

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
        const bool file = !FilePath(n).isEmpty();
        const QString& tag = ChannelTag(n);
        const QString bracketPath = "[" + FilePath(n) + "]";
        auto channels = [&](int count) {
            if (!Blank(tag)) {
                SetLegend(*w, 1, tag + " ", {4, 5, 6});
                return;
            }
            for (int ch = 1; ch <= count; ++ch)
                SetLegend(*w, 3 * ch - 2, QString("CH %1 ").arg(ch), {4, 5, 6});
        };
        if (model == "QUL4100" || model == "QUL4200" || model == "QUL210" || model == "QUL220") {
            w->SetCaption(L.GraphText(3) + bracketPath);
            channels(2);
        } else if (model == "QUL4100-R7") {
            w->SetCaption(L.GraphText(3) + bracketPath);
            SetLegend(*w, 1, "", {4, 5, 21, 22});
        } else if (model == "QUL4300" || model == "QUL230") {
            w->SetCaption(L.GraphText(7) + bracketPath);
            SetLegend(*w, 1, "", {4, 5, 6, 8, 9, 10});
        } else if (model == "QUL4400") {
            w->SetCaption(L.GraphText(11) + bracketPath);
            SetLegend(*w, 1, "", {12, 13, 14, 15, 16, 17, 18, 19, 20});
        } else if (model == "QUL4500" || model == "QUL4500-R11" || model == "QUL4500-R12") {
            w->SetCaption(L.GraphText(3) + bracketPath);
            channels(3);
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
        if (model == "QUL4100" || model == "QUL4200" || model == "QUL210" || model == "QUL220" ||
            model == "QUL4500") {
            heads(21,
                  {L.DigitalText(5), tag + " " + L.DigitalText(6), tag + " " + L.DigitalText(7),
                   tag + " " + L.DigitalText(8)},
                  range(6, 8));
        } else if (model == "QUL4300" || model == "QUL230") {
            heads(22, range(5, 11), range(6, 11));
        } else if (model == "QUL4400") {
            heads(23, QStringList{L.DigitalText(5)} + range(12, 20), range(12, 20));
        }
    } catch (const RuntimeError&) {
    }
}

}  // namespace tv
