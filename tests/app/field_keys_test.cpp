// The key filters of the dialogs' entry fields: what each lets be typed.
#include <QKeyEvent>
#include <QLineEdit>

#include "frmDataFind.h"
#include "frmDataGraphSet.h"
#include "test_files.h"
#include "viewer_fixture.h"

using namespace tv;
using tv::test::ViewerTest;

class FieldKeysTest : public ViewerTest {
  protected:
    void SetUp() override {
        ViewerTest::SetUp();
        Open(test::WriteFile(Dir() + "one.csv",
                             "; QUL4100\r\n; CH1\r\n"
                             "2024-08-05 10:00:00,1,2,3\r\n"
                             "2024-08-05 10:01:00,4,5,6\r\n"));
        ASSERT_EQ(frmNo, 1);
    }
};

TEST_F(FieldKeysTest, FieldsTakeOnlyTheirCharacters) {
    frmDataGraphSet display(&Main());
    display.Form_Load();
    frmDataFind find(&Main());
    find.Form_Load();
    struct Case {
        const char* field;
        QLineEdit* edit;
        std::vector<QString> keys;  // typed one after another into the emptied field
        QString text;               // what the field holds after
    };
    const Case cases[] = {
        // The display scale takes number characters: digits, the minus and the point.
        {"display scale", display.PVZoom(0), {"a", "1", "-", "e", ".", "5", ",", " "}, "1-.5"},
        // The time search takes digits only.
        {"search month", find.Text1(1), {"a", "-", "4", " ", "x"}, "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        c.edit->clear();
        for (const QString& key : c.keys) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
            QApplication::sendEvent(c.edit, &press);
        }
        EXPECT_EQ(c.edit->text(), c.text);
    }
}
