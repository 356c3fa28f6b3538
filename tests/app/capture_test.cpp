// The capture: the graph with its three information lines saved as a bitmap and opened, and
// the ways it ends without a file.
#include <QDir>
#include <QFileInfo>

#include "cmd_print.h"
#include "print_fixture.h"
#include "special_files.h"
#include "test_files.h"

using namespace tv;
using tv::test::PrintFixture;

class CaptureTest : public PrintFixture {
  protected:
    void SetUp() override {
        PrintFixture::SetUp();
        SetDocumentOpener([this](const QString& path) { opened.push_back(path); });
    }
    void TearDown() override {
        SetDocumentOpener({});
        PrintFixture::TearDown();
    }
    void Capture(const QString& answer) {
        CommonDialog::Script({{answer}});
        Main().Click("MF_SnippingTool");
    }
    std::vector<QString> opened;
};

namespace {

// True when some pixel of rows y0..y1 is not white.
bool Inked(const QImage& image, int y0, int y1) {
    for (int y = y0; y <= y1; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white)) return true;
    return false;
}

}  // namespace

TEST_F(CaptureTest, SavesTheGraphWithItsLinesAsABitmapAndOpensIt) {
    OpenSample();
    ASSERT_TRUE(PrintComment(1).isEmpty());
    const QString path = Dir() + "shot.jpg";
    Capture(path);

    ASSERT_EQ(CommonDialog::Shown().size(), 1u);
    const CommonDialog& asked = CommonDialog::Shown().front();
    EXPECT_EQ(asked.InitDir, AppPath);
    EXPECT_EQ(asked.Filter, "All Files (*.*) |*.*|JPG Files (*.jpg)|*.jpg");
    EXPECT_EQ(asked.FilterIndex, 2);

    // The name keeps its extension and the file holds a bitmap.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(2) == "BM");
    f.close();
    QImage saved;
    ASSERT_TRUE(saved.load(path, "BMP"));
    const QImage graph = G().CWGraph1->ControlImage();
    ASSERT_EQ(saved.width(), graph.width());
    ASSERT_EQ(saved.height(), graph.height() + TwipsToPixels(1000));
    // Three lines of text in their bands, white above them; the comment line shows its
    // label though the comment is empty.
    const int y1 = TwipsToPixels(100), y2 = TwipsToPixels(400), y3 = TwipsToPixels(700);
    EXPECT_FALSE(Inked(saved, 0, y1 - 1));
    EXPECT_TRUE(Inked(saved, y1, y2 - 1));
    EXPECT_TRUE(Inked(saved, y2, y3 - 1));
    EXPECT_TRUE(Inked(saved, y3, TwipsToPixels(1000) - 1));
    // The graph picture below them, as the graph shows it.
    const int top = TwipsToPixels(1000);
    EXPECT_EQ(
        saved.copy(0, top, graph.width(), graph.height()).convertToFormat(QImage::Format_RGB32),
        graph.convertToFormat(QImage::Format_RGB32));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], path);
}

TEST_F(CaptureTest, NoFileAndNothingOpenedWithoutAWritableName) {
    OpenSample();
    const test::FifoRelease fifo((Dir() + "fifo.bmp").toStdString());
    struct Case {
        const char* why;
        QString answer;
    } cases[] = {
        {"cancelled", ""},
        {"folder missing", Dir() + "no/such/folder/shot.bmp"},
        {"folder a file", test::WriteFile(Dir() + "file", "a file") + "/shot.bmp"},
        {"a FIFO, which the picture would replace", QString::fromStdString(fifo.path())},
    };
    const QStringList before = QDir(Dir()).entryList(QDir::Files);
    for (const Case& c : cases) {
        Capture(c.answer);
        EXPECT_EQ(QDir(Dir()).entryList(QDir::Files), before) << c.why;
        EXPECT_TRUE(opened.empty()) << c.why;
    }
    EXPECT_TRUE(fifo.Intact());
    EXPECT_TRUE(RecordedMsgBoxes().empty());
}

TEST_F(CaptureTest, APictureThatCannotBeWrittenWholeLeavesAnOlderOne) {
    OpenSample();
    Capture(Dir() + "first.bmp");
    const qint64 size = QFileInfo(Dir() + "first.bmp").size();
    ASSERT_GT(size, 4096);
    const QByteArray older = "an older picture";
    const QString path = test::WriteFile(Dir() + "older.bmp", older);
    const QStringList before = QDir(Dir()).entryList(QDir::Files);
    opened.clear();
    {
        // Just short of the picture, as a disk that fills up at its last bytes.
        const test::FileSizeLimit limit(static_cast<rlim_t>(size - 100));
        Capture(path);
    }
    EXPECT_EQ(test::ReadFile(path), older);
    EXPECT_EQ(QDir(Dir()).entryList(QDir::Files), before);
    EXPECT_TRUE(opened.empty());
}

TEST_F(CaptureTest, NameWithoutExtensionAndCaptureDuringPreview) {
    OpenSample();
    Main().Click("MF_Preview");
    const QString path = Dir() + "plain";
    Capture(path);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(opened, std::vector<QString>{path});
    // The shown page became the capture on white; the window is still in the preview.
    const QImage shown = Picture();
    EXPECT_EQ(shown.height(), G().CWGraph1->height() + TwipsToPixels(1000));
    EXPECT_EQ(shown.pixelColor(shown.width() - 1, 0), QColor(Qt::white));
    EXPECT_FALSE(G().PicPrint->isHidden());
    EXPECT_FALSE(Main().ToolButton(1).Enabled());
}
