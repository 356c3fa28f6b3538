// The shipped language files: every key of every section, each value a text ended by "/",
// short enough for the buffer it is read into, CR LF line ends.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringDecoder>
#include <iterator>

namespace {

struct SectionRule {
    const char* name;
    int keys;
    int maxTextBytes;  // read buffer less the "/" and the terminating zero
};

constexpr SectionRule kSections[] = {
    {"MDIForm", 44, 48}, {"Graph", 26, 98},   {"Digital", 23, 48},  {"Find", 14, 48},
    {"Process", 5, 98},  {"Fileinfo", 8, 48}, {"GraphSet", 19, 48}, {"Dialog", 2, 48},
};

class LanguageFileTest : public ::testing::TestWithParam<const char*> {
  protected:
    QByteArray ReadFile() {
        QFile f(QStringLiteral(TV_RESOURCES) + "/" + GetParam());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << GetParam();
        return f.readAll();
    }
};

TEST_P(LanguageFileTest, WellFormed) {
    const QByteArray data = ReadFile();
    ASSERT_FALSE(data.isEmpty());
    EXPECT_FALSE(data.startsWith("\xEF\xBB\xBF")) << "BOM";
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)QString(utf8(data));
    EXPECT_FALSE(utf8.hasError()) << "not UTF-8";
    // Every line ends in CR LF: as many CRs as LFs, and each CR directly before its LF.
    EXPECT_EQ(data.count('\r'), data.count('\n'));
    EXPECT_EQ(data.count("\r\n"), data.count('\n'));
    EXPECT_TRUE(data.endsWith("\r\n"));

    // section -> key -> raw value (bytes after "=")
    QMap<QByteArray, QMap<QByteArray, QByteArray>> values;
    QByteArray section;
    for (const QByteArray& raw : data.split('\n')) {
        const QByteArray line = raw.endsWith('\r') ? raw.chopped(1) : raw;
        if (line.trimmed().isEmpty()) continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            section = line.mid(1, line.size() - 2);
            EXPECT_FALSE(values.contains(section)) << "section twice: " << section.constData();
            values[section];
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        ASSERT_GT(eq, 0) << "not a key line: " << line.constData();
        ASSERT_FALSE(section.isEmpty()) << "key before any section: " << line.constData();
        const QByteArray key = line.left(eq);
        EXPECT_FALSE(values[section].contains(key))
            << section.constData() << " key twice: " << key.constData();
        values[section][key] = line.mid(eq + 1);
    }

    int total = 0;
    for (const SectionRule& rule : kSections) {
        SCOPED_TRACE(rule.name);
        if (!values.contains(rule.name)) {
            ADD_FAILURE() << "missing section";
            continue;
        }
        const auto& keys = values[rule.name];
        // Together with the per-key check below: no key beyond 1..N.
        EXPECT_EQ(keys.size(), rule.keys) << "number of keys";
        for (int k = 1; k <= rule.keys; ++k) {
            const QByteArray key = QByteArray::number(k);
            if (!keys.contains(key)) {
                ADD_FAILURE() << "missing key " << k;
                continue;
            }
            const QByteArray value = keys[key];
            // The reader keeps what stands before the first "/", so it must be the last byte.
            EXPECT_EQ(value.indexOf('/'), value.size() - 1) << "key " << k << ": " << value.data();
            const QByteArray text = value.left(value.indexOf('/'));
            EXPECT_FALSE(text.trimmed().isEmpty()) << "key " << k << " has no text";
            // The profile reader drops leading blanks and a pair of enclosing quotes.
            EXPECT_FALSE(text.startsWith(' ') || text.startsWith('\t') || value.startsWith('"'))
                << "key " << k << ": " << value.data();
            EXPECT_LE(text.size(), rule.maxTextBytes) << "key " << k << ": " << text.data();
            ++total;
        }
    }
    EXPECT_EQ(values.size(), static_cast<qsizetype>(std::size(kSections)));
    EXPECT_EQ(total, 141);
}

INSTANTIATE_TEST_SUITE_P(Shipped, LanguageFileTest,
                         ::testing::Values("DataString-rKR.xml", "DataString-rUS.xml",
                                           "DataString-rCH.xml"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return QString(info.param).mid(12, 2).toStdString();
                         });

}  // namespace
