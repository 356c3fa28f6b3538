// Profile files: a key written reads back as written, and everything else in the file stays:
// every other key reads as before, and the old lines are all there, in order, bar the one
// replaced.
#include <QString>

#include "fuzz_check.h"
#include "profile.h"

using namespace tv;
using fuzzcheck::Check;

namespace {

// Input: section, key and value of the write, each ended by a zero byte, then the file.
struct Write {
    QString section, key, value;
    std::string_view file;
};

Write Split(std::string_view in) {
    Write w;
    QString* parts[] = {&w.section, &w.key, &w.value};
    for (QString* part : parts) {
        const size_t zero = in.find('\0');
        if (zero == std::string_view::npos) break;
        *part = QString::fromUtf8(in.data(), static_cast<qsizetype>(zero));
        in.remove_prefix(zero + 1);
    }
    w.file = in;
    return w;
}

QString Folded(const QString& name) {
    return name.trimmed().toCaseFolded();
}

// A name the file's syntax can carry as it stands.
bool PlainName(const QString& name) {
    return !name.isEmpty() && name == name.trimmed() && !name.contains('[') &&
           !name.contains(']') && !name.contains('=') && !name.contains('\r') &&
           !name.contains('\n') && !name.contains('\t');
}

// The value a read gives for a written value: blanks around it dropped, one pair of quotes too.
QString ReadForm(QString v) {
    while (!v.isEmpty() && (v.front() == ' ' || v.front() == '\t')) v.remove(0, 1);
    while (!v.isEmpty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) v.chop(1);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.mid(1, v.size() - 2);
    return v;
}

// Section and key names that the old file's lines suggest, to read before and after.
std::vector<std::pair<QString, QString>> Probes(std::string_view file) {
    std::vector<std::pair<QString, QString>> probes;
    QString section;
    for (std::string_view line : fuzzcheck::SplitLines(file)) {
        const QString text =
            QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())).trimmed();
        if (text.startsWith('[') && text.contains(']')) {
            section = text.mid(1, text.indexOf(']') - 1).trimmed();
        } else if (text.contains('=')) {
            probes.emplace_back(section, text.left(text.indexOf('=')).trimmed());
        }
        if (probes.size() == 24) break;
    }
    return probes;
}

// The lines as the reads see them: CR bytes at their ends do not count.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines = fuzzcheck::SplitLines(text);
    for (std::string_view& line : lines)
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return lines;
}

// The lines around the change: old and new agree but for at most `removed` lines of the old and
// `added` lines of the new, all in one place.
bool OneChange(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b,
               size_t removed, size_t added) {
    size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
    size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head &&
           a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    return a.size() - head - tail <= removed && b.size() - head - tail <= added;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Write w = Split(std::string_view(reinterpret_cast<const char*>(data), size));
    const QString file = QString::fromStdString(fuzzcheck::ScratchPath("profile.ini"));
    fuzzcheck::WriteWhole(file.toStdString(), w.file);
    const QString none = "\x01";
    constexpr int kRoom = 1 << 20;
    const auto probes = Probes(w.file);
    std::vector<QString> before;
    for (const auto& [section, key] : probes)
        before.push_back(GetPrivateProfileString(section, key, none, kRoom, file));

    Check(WritePrivateProfileString(w.section, w.key, w.value, file), "the write succeeds");
    // The callers write names and values of one line; other texts would make lines of their own.
    if (!PlainName(w.section) || !PlainName(w.key) || w.value.contains('\r') ||
        w.value.contains('\n'))
        return 0;
    Check(GetPrivateProfileString(w.section, w.key, none, kRoom, file) == ReadForm(w.value),
          "the value written reads back");
    for (size_t i = 0; i < probes.size(); ++i) {
        const auto& [section, key] = probes[i];
        if (Folded(section) == Folded(w.section) && Folded(key) == Folded(w.key)) continue;
        Check(GetPrivateProfileString(section, key, none, kRoom, file) == before[i],
              "key " + key.toStdString() + " of section " + section.toStdString() + " unchanged");
    }
    const std::string now = fuzzcheck::ReadWhole(file.toStdString());
    Check(OneChange(Lines(w.file), Lines(now), 1, 2),
          "the old lines stay, bar the one replaced; at most the entry and its section are added");
    return 0;
}
