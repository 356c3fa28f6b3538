/*
 * Reads and writes INI-style profile files as raw bytes in the system code page. Lines are split
 * with their byte offsets so that a write can splice a new "key=value" into the old bytes and
 * leave everything else untouched. Section and key names are compared case-insensitively after
 * conversion from the system code page. Look-ups scan sections in order and return the first
 * matching key; a write edits only the first matching section.
 */
#include "profile.h"

#include <QFile>
#include <optional>
#include <string_view>
#include <vector>

#include "codepage.h"
#include "fileaccess.h"

namespace tv {
namespace {

// The carriage return is dropped only at the end, where a CR LF line end would leave it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, const QByteArray& b) {
    return FromSystemBytes(a).compare(FromSystemBytes(b), Qt::CaseInsensitive) == 0;
}

// One line of the file, without its line end, and where it lies in the file.
struct Line {
    qsizetype begin, end;  // [begin, end) of the text, line end not included
    qsizetype next;        // start of the following line
};

// An empty file gives no lines; a last line without a line end still counts.
std::vector<Line> SplitLines(const QByteArray& data) {
    std::vector<Line> lines;
    qsizetype pos = 0;
    while (pos < data.size()) {
        qsizetype nl = data.indexOf('\n', pos);
        qsizetype next = nl < 0 ? data.size() : nl + 1;
        qsizetype end = nl < 0 ? data.size() : nl;
        if (end > pos && data[end - 1] == '\r') --end;
        lines.push_back({pos, end, next});
        pos = next;
    }
    return lines;
}

std::string_view View(const QByteArray& data, const Line& l) {
    return std::string_view(data.constData() + l.begin, static_cast<size_t>(l.end - l.begin));
}

// Section name of a "[name]" line, or nullopt-like empty with ok=false.
bool SectionName(std::string_view line, std::string_view& name) {
    line = Trim(line);
    // After trimming, the line must open with "["; text after the first "]" is ignored, and
    // "[name" without "]" is not a section.
    if (line.size() < 2 || line.front() != '[') return false;
    const size_t close = line.find(']');
    if (close == std::string_view::npos) return false;
    name = Trim(line.substr(1, close - 1));
    return true;
}

bool KeyOf(std::string_view line, std::string_view& key, std::string_view& value) {
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    key = Trim(line.substr(0, eq));
    value = Trim(line.substr(eq + 1));
    // A line such as "=x" has an empty key and is not an entry.
    return !key.empty();
}

// The value of key in section, unquoted, or nullopt when the section or the key is missing.
std::optional<std::string_view> FindValue(const QByteArray& data, const QString& section,
                                          const QString& key) {
    const QByteArray wantSection = ToSystemBytes(section);
    const QByteArray wantKey = ToSystemBytes(key);
    bool inSection = false;
    // A later section with the same name is searched as well, so a key missing from the first such
    // section can still be found.
    for (const Line& l : SplitLines(data)) {
        const std::string_view text = View(data, l);
        std::string_view name;
        if (SectionName(text, name)) {
            inSection = SameName(name, wantSection);
            continue;
        }
        std::string_view k, v;
        if (inSection && KeyOf(text, k, v) && SameName(k, wantKey)) {
            // Only a value quoted at both ends loses its quotes; a single '"' stays.
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
            return v;
        }
    }
    return std::nullopt;
}

}  // namespace

bool ReadProfile(const QString& file, QByteArray& data) {
    data.clear();
    QFile f(file);
    // On failure data stays empty, so every look-up in it gives the default.
    if (!TryOpenForReading(f, nullptr)) return false;
    data = f.readAll();
    return true;
}

QString ProfileString(const QByteArray& data, const QString& section, const QString& key,
                      const QString& defaultValue, int bufferSize) {
    const std::optional<std::string_view> v = FindValue(data, section, key);
    const QByteArray value =
        v ? QByteArray(v->data(), static_cast<qsizetype>(v->size())) : ToSystemBytes(defaultValue);
    // Capped at bufferSize - 1 bytes, like a read into a buffer that ends with a terminating zero:
    // a bufferSize of 1 gives an empty text.
    return FromSystemBytes(CutToBytes(value, bufferSize - 1));
}

bool ProfileHasKey(const QByteArray& data, const QString& section, const QString& key) {
    return FindValue(data, section, key).has_value();
}

QString GetPrivateProfileString(const QString& section, const QString& key,
                                const QString& defaultValue, int bufferSize, const QString& file) {
    QByteArray data;
    // An unreadable file is treated as an empty one, giving the default.
    ReadProfile(file, data);
    return ProfileString(data, section, key, defaultValue, bufferSize);
}

bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& file) {
    QByteArray data;
    {
        QFile f(file);
        // A missing file starts empty, but an existing file that cannot be read is not
        // overwritten.
        if (f.exists()) {
            if (!TryOpenForReading(f, nullptr)) return false;
            data = f.readAll();
        }
    }
    const QByteArray wantSection = ToSystemBytes(section);
    const QByteArray wantKey = ToSystemBytes(key);
    const QByteArray entry = wantKey + "=" + ToSystemBytes(value);
    const std::vector<Line> lines = SplitLines(data);

    QByteArray out;
    bool inSection = false, sectionSeen = false, done = false;
    // Starts just after the header, so a key added to an empty section follows the header
    // directly, and blank lines after the section's last entry stay after the new entry.
    qsizetype lastInSection = -1;  // end of the last non-blank line of the section
    qsizetype replaceBegin = -1, replaceEnd = -1;
    for (const Line& l : lines) {
        const std::string_view text = View(data, l);
        std::string_view name;
        if (SectionName(text, name)) {
            // A second section with the same name is never edited.
            if (inSection) break;  // the first matching section is the one written
            inSection = SameName(name, wantSection);
            if (inSection) {
                sectionSeen = true;
                lastInSection = l.next;
            }
            continue;
        }
        if (!inSection) continue;
        std::string_view k, v;
        if (KeyOf(text, k, v) && SameName(k, wantKey)) {
            replaceBegin = l.begin;
            replaceEnd = l.end;
            break;
        }
        if (!Trim(text).empty()) lastInSection = l.next;
    }
    if (replaceBegin >= 0) {
        // Only the old line's text is replaced; its line end and the rest of the file stay as they
        // were: "a=1\r\nb=2" with key a becomes "a=9\r\nb=2".
        out = data.left(replaceBegin) + entry + data.mid(replaceEnd);
        done = true;
    } else if (sectionSeen) {
        QByteArray head = data.left(lastInSection);
        // A section ending the file without a line end gets CR LF before the new entry.
        if (!head.isEmpty() && !head.endsWith('\n')) head += "\r\n";
        out = head + entry + "\r\n" + data.mid(lastInSection);
        done = true;
    }
    if (!done) {
        out = data;
        if (!out.isEmpty() && !out.endsWith('\n')) out += "\r\n";
        // A new section goes at the end of the file, after a CR LF when the file ends without a
        // line end.
        out += "[" + wantSection + "]\r\n" + entry + "\r\n";
    }
    // The file is replaced only when SaveWhole writes it whole.
    return SaveWhole(file, out);
}

}  // namespace tv
