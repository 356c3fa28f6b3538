#pragma once
// The regional general date of many records, as GeneralDateText writes it, without a locale
// call per record: the date text is kept while the day stays the same, and the long time
// pattern is compiled once. A pattern it does not know is left to the locale, record by
// record.
#include <QLocale>
#include <QString>
#include <string>
#include <vector>

#include "datetime.h"

namespace tv {

class GeneralDateWriter {
  public:
    // Make one per thread, from a locale and pattern taken on the GUI thread.
    GeneralDateWriter(const QLocale& locale, const QString& timePattern);
    // Appends the text of t in the system code page.
    void Append(DateTime t, std::string& out);

  private:
    enum class Kind {
        Literal,
        Hour12,
        Hour12Pad,
        Hour24,
        Hour24Pad,
        Minute,
        MinutePad,
        Second,
        SecondPad,
        AmPm
    };
    struct Token {
        Kind kind;
        std::string text;  // Literal: the text; AmPm: the case rule ("A" upper, "a" lower)
    };
    bool Compile(const QString& pattern);
    void AppendTime(int secondOfDay, std::string& out);

    QLocale locale_;
    QString timePattern_;
    std::vector<Token> tokens_;
    bool compiled_ = false;
    std::string am_[2], pm_[2];  // [0] upper, [1] lower
    int64_t day_;
    std::string date_;
};

}  // namespace tv
