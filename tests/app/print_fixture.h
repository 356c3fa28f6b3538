#pragma once
// A started viewer in English with a small CSV file shown in set 1, for the print, capture and
// file-information tests.
#include <QApplication>
#include <QFile>
#include <QPushButton>

#include "cwgraph.h"
#include "fpspread.h"
#include "frmDataGraph_1.h"
#include "printing.h"
#include "viewer_fixture.h"

namespace tv::test {

class PrintFixture : public ViewerTest {
  protected:
    std::vector<Setting> ExtraSettings() const override {
        return {{"Language", "Language", "ENG"}};
    }

    // Opens a CSV file of the model with 3 values per record (9 for QUL4400) into set 1.
    void OpenSample(const QString& model = "QUL4100", const QString& tag = "CH1") {
        const int values = model == "QUL4400" ? 9 : model == "QUL4300" ? 6 : 3;
        QByteArray text = "; " + model.toLatin1() + "\r\n; " + tag.toLatin1() + "\r\n";
        for (int r = 0; r < 60; ++r) {
            text += QString("2024-03-05 10:%1:%2")
                        .arg(r / 6, 2, 10, QChar('0'))
                        .arg(r % 6 * 10, 2, 10, QChar('0'))
                        .toLatin1();
            for (int v = 1; v <= values; ++v) text += "," + QByteArray::number(v * 10 + r % 7);
            text += "\r\n";
        }
        const QString path = Dir() + model + ".csv";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        CommonDialog::Script({{path}});
        Main().Click("MF_Open");
        QApplication::processEvents();
        ASSERT_EQ(frmNo, 1);
        ASSERT_EQ(FilePath(1), path);
    }

    frmDataGraph_1& G() { return *Main().Graph(1); }
    QImage Picture() { return PictureBox(G().PicPrint).Image(); }

    // The range tool on with a result grid of that many rows: "min r" and "max r".
    void RangeOn(int rows) {
        LegendChecked(1)(11) = true;
        G().Label1(2)->SetCaption("10:01:00");
        G().Label1(3)->SetCaption("10:05:00");
        G().fpSpread1->SetMaxRows(rows);
        for (int r = 1; r <= rows; ++r) {
            G().fpSpread1->SetText(1, r, QString("min %1").arg(r));
            G().fpSpread1->SetText(2, r, QString("max %1").arg(r));
        }
    }
};

}  // namespace tv::test
