// The layouts that the windows give each model's values: window caption and legend texts,
// value read-out, table caption and the print page's statistics rows.
#include "captions.h"
#include "frmDataGraph_view.h"
#include "modeltable.h"
#include "printpage.h"
#include "viewer_fixture.h"

using namespace tv;
using ModelLayoutTest = tv::test::ViewerTest;

TEST_F(ModelLayoutTest, WindowsLayOutEachModel) {
    struct Case {
        const char* code;
        const char* tag;
        bool all;             // the all-channels flag
        const char* channel;  // the channel-number code Label3(5)
        int captionKey;       // graph text of the window caption; 0: unchanged
        int legend;           // legend texts written
        const char* readout;  // value readout of the read-out, in item order
        int tableKey;         // table text of the table window's caption; 0: the graph's
        int printRows;
    } cases[] = {
        {"QUL4100", "", false, "0", 3, 6, "123456", 21, 3},
        {"QUL4100", "CH2", false, "0", 3, 3, "123", 21, 3},
        // A tag of blanks: the legend names two channels, the read-out the tag's one.
        {"QUL4200", " ", false, "0", 3, 6, "123", 21, 3},
        {"QUL4100-R7", "", false, "0", 3, 4, "1236", 0, 0},
        {"QUL4300", "", false, "0", 7, 6, "123456", 22, 6},
        {"QUL230", "T", false, "0", 7, 6, "123456", 22, 6},
        {"QUL4400", "", false, "0", 11, 9, "123456789", 23, 9},
        {"QUL4500", "", true, "0", 3, 9, "123456789", 21, 3},
        {"QUL4500", "CH2", false, "2", 3, 3, "123", 21, 3},
        // The variants follow the channel number; the open leaves it at 0.
        {"QUL4500-R11", "", false, "0", 3, 9, "123456789", 0, 0},
        {"QUL4500-R12", "", false, "2", 3, 9, "123456", 0, 0},
        {"QUL210", "", false, "0", 3, 6, "123456", 21, 3},
        {"QUL220", "", false, "0", 3, 6, "123456", 21, 3},
        {"QUL270", "", false, "0", 0, 0, "", 0, 0},
    };
    const LangTable& L = Lang;
    GraphWindowFace& g = *frmObject(2);
    TableWindowFace& t = *frmDigital(2);
    if (!t.IsLoaded()) t.Load();
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 [%2] %3").arg(c.code, c.tag).arg(c.all).toStdString());
        FilePath(2) = "/DATA/X.LOG";
        ModelName(2) = c.code;
        ChannelTag(2) = c.tag;
        AllChannels(2) = c.all;
        g.Label3(5)->SetCaption(c.channel);
        g.SetCaption("before");
        for (int i = 1; i <= 9; ++i) g.Label(i)->SetCaption("");

        SetGraphCaption(2);
        EXPECT_EQ(g.Caption(),
                  c.captionKey ? L.GraphText(c.captionKey) + "[/DATA/X.LOG]" : QString("before"));
        int legend = 0;
        for (int i = 1; i <= 9; ++i) legend += g.Label(i)->Caption().isEmpty() ? 0 : 1;
        EXPECT_EQ(legend, c.legend);

        const auto rows = ValueLayout(c.code, c.tag, AllChannelsOf(2), ValueNames::Prefixed);
        QString readout;
        for (const ValueRow& row : rows ? *rows : std::vector<ValueRow>{})
            readout += QString::number(row.slot);
        EXPECT_EQ(readout, c.readout);
        EXPECT_EQ(rows.has_value(), c.captionKey != 0);

        SetDigitalCaption(2);
        EXPECT_EQ(t.Caption(),
                  c.tableKey ? L.DigitalText(c.tableKey) + "[/DATA/X.LOG]" : g.Caption());
        EXPECT_EQ(RangeRowCount(c.code), c.printRows);
    }
}
