// The graph window's tools used while a CSV file loads: the handlers that window events run
// between the parse's blocks see the records stored so far as the set's, and no others.
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <string>

#include "csvreader.h"
#include "fpspread.h"
#include "graph_window_fixture.h"
#include "numtext.h"
#include "test_files.h"
#include "vbcontrols.h"

using namespace tv;
using tv::test::GraphWindowTest;

namespace {

constexpr int kRecords = 1000000;

// Record r of a file: one a second from the start; PV is r, SP and MV constant.
std::string RecordLines(DateTime start) {
    return test::CountingCsv(start, kRecords);
}

}  // namespace

class LoadEventsTest : public GraphWindowTest {
  protected:
    static constexpr DateTime kFirst = 45500LL * kSecondsPerDay;
    static constexpr DateTime kSecond = kFirst + 7 * kSecondsPerDay;

    QString WriteFile(const char* name, DateTime start) {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        const std::string text = RecordLines(start);
        f.write(text.data(), static_cast<qint64>(text.size()));
        return path;
    }
    void Read(const QString& path) {
        FilePath(1) = path;
        ModelName(1) = "QUL4200";
        ChannelTag(1) = "CH1";
        W().Label3(5)->SetCaption("1");
        FuncReadCsvFile(G(), path);
    }

    // What the tools show now must be records the load has stored, with their own values.
    void UseToolsAndCheck() {
        ++uses;
        // Times and texts are stored together; the tools read the set's records 1..RecCount,
        // which must all be stored.
        const int64_t stored = SlotColumn(DataRec(1), 1).Filled();
        EXPECT_EQ(DataRec(1).Time.Filled(), stored);
        EXPECT_LE(RecCount(1), stored);
        if (stored > 0 && stored < kRecords) ++partial;
        const QString pv = "CH1 " + Lang.GraphText(4) + " : ";

        // The value cursor comes on in the middle of the earlier file's plot; nothing shows
        // its time unless its record is stored.
        QString before = G().Annotations(1).Caption();
        W().Image1_Click(10);
        EXPECT_TRUE(G().Cursors(1).Visible());
        if (!CheckCursor(pv, before)) {
            EXPECT_FALSE(G().Annotations(1).Visible());
        }
        // Dragged onto the first records, which the load stores first, and onto the first
        // record not stored, which a worker may be writing now.
        for (const DateTime at : {kFirst + 4, kFirst + stored}) {
            const double x = static_cast<double>(at);
            before = G().Annotations(1).Caption();
            G().Cursors(1).SetXPosition(x);
            W().CWGraph1_CursorMoved(1, x, 40, true);
            CheckCursor(pv, before);
        }
        W().Image1_Click(10);

        // The range tool over the whole earlier file, then its statistics.
        W().Image1_Click(11);
        EXPECT_TRUE(G().Cursors(2).Visible());
        W().Command2_Click();
        const int64_t p4 = G().Cursors(4).PointIndex(), p5 = G().Cursors(5).PointIndex();
        const QString max = W().fpSpread1->GetText(2, 1);
        if (p4 <= RecCount(1) && p4 < p5) {
            // PV is the record's number: the largest read is the last stored in the range.
            const int64_t last = std::min<int64_t>(p5, RecCount(1));
            EXPECT_EQ(max, FormatNumber(static_cast<float>(last), "###0.0#"));
        } else if (p4 < p5) {
            EXPECT_EQ(max, "");  // no record of the range stored yet: no result
        }
        W().Image1_Click(11);
    }

    // The read-out and time at the value cursor are those of its record in the file loading,
    // and only of a stored one: for a record not stored both stay as they were. True when the
    // record was read out.
    bool CheckCursor(const QString& pv, const QString& captionBefore) {
        const int64_t r = G().Cursors(1).PointIndex();
        const bool stored = r >= 1 && r <= RecCount(1);
        if (stored) {
            EXPECT_EQ(W().Label(1)->Caption(), pv + QString::number(r));
            EXPECT_EQ(G().Annotations(1).Caption(), "  " + GeneralDateText(kSecond + r - 1));
            ++readOut;
        } else {
            EXPECT_EQ(W().Label(1)->Caption(), "untouched") << r << " of " << RecCount(1);
            EXPECT_EQ(G().Annotations(1).Caption(), captionBefore) << r << " of " << RecCount(1);
        }
        W().Label(1)->SetCaption("untouched");
        return stored;
    }

    int uses = 0, partial = 0, readOut = 0;
};

TEST_F(LoadEventsTest, ToolsUsedDuringALoadReadOnlyStoredRecords) {
    Read(WriteFile("first.csv", kFirst));
    ASSERT_EQ(RecCount(1), kRecords);
    const QString second = WriteFile("second.csv", kSecond);
    W().Label(1)->SetCaption("untouched");

    // When the busy panel shows, nothing of the file is stored yet; then window events run
    // between the parse's blocks while the workers go on storing.
    QObject::connect(W().Label6, &VbLabel::Change, [&] {
        if (W().Label6->Caption().isEmpty() || uses > 0) return;
        UseToolsAndCheck();
    });
    QTimer events;
    QObject::connect(&events, &QTimer::timeout, [&] { UseToolsAndCheck(); });
    events.start(0);
    Read(second);
    events.stop();

    ASSERT_EQ(RecCount(1), kRecords);
    EXPECT_GE(uses, 1);
    RecordProperty("partial", partial);
    // Once loaded, every record reads out as stored.
    UseToolsAndCheck();
    EXPECT_GE(readOut, 2);
}
