#include "settings.h"

#include <QFile>
#include <QFileInfo>
#include <functional>

#include "fileaccess.h"
#include "modDefine.h"
#include "numtext.h"
#include "profile.h"

namespace tv {

QString SettingsFile() {
    return AppPath + "SetGraphInfo.ini";
}
QString DefaultSettingsFile() {
    return AppPath + "SetGraphInfo.default.ini";
}

namespace {

QString SourceFile() {
    const QString live = SettingsFile();
    if (QFile::exists(live)) return live;
    const QString defaults = DefaultSettingsFile();
    QFile source(defaults);
    if (!TryOpenForReading(source, nullptr)) return live;
    return SaveWhole(live, source.readAll()) ? live : defaults;
}

// Whole-number keys: a value too large for its integer reads as missing (0), and the reading
// goes on with the following keys.
template <class Int>
Int WholeNumber(const QString& text, Int (*convert)(double)) {
    try {
        return convert(LeadingNumber(text));
    } catch (const RuntimeError&) {
        return 0;
    }
}

// Reads every setting from file into memory; true when the file held at least one of them.
bool ReadSettings(const QString& file) {
    QByteArray data;
    ReadProfile(file, data);
    bool found = false;
    auto read = [&](const char* section, const QString& key, int buffer = 10) {
        found = found || ProfileHasKey(data, section, key);
        return ProfileString(data, section, key, "", buffer);
    };
    auto int16 = [&](const char* section, const QString& key, int buffer = 10) {
        return WholeNumber<int16_t>(read(section, key, buffer), ToInt16);
    };
    auto colour = [&](const QString& key) {
        return WholeNumber<int32_t>(read("Color", key), ToInt32);
    };
    PlotWidth = int16("Line", "Plots_Width");
    YGridMode = int16("Line", "Y_Grid");
    XGridMode = int16("Line", "X_Grid");
    for (int k = 1; k <= 9; ++k) PlotColor(k) = colour(QString("Plots_Color_%1").arg(k));
    XAxisColor = colour("TIME_Color");
    Y1AxisColor = colour("TEMP_Color");
    Y2AxisColor = colour("OUTPUT_Color");
    FrameColor = colour("Frame_Color");
    YRange(0) = LeadingNumber(read("Color", "Min_PVZoom"));
    YRange(1) = LeadingNumber(read("Color", "Max_PVZoom"));
    for (int k = 1; k <= 5; ++k)
        PrintInfo(k) = int16("Print_Set", QString("Print_Info_%1").arg(k), 5);
    LangCode = read("Language", "Language").left(3);
    return found;
}

// Moves an unreadable settings file out of the way, replacing an older one set aside before.
bool SetAside(const QString& file) {
    const QString aside = file + ".bak";
    if (QFileInfo(aside).isFile()) QFile::remove(aside);
    return QFile::rename(file, aside);
}

QString settingsReplacement;

}  // namespace

void LoadGraphInfo() {
    settingsReplacement.clear();
    try {
        const QString live = SettingsFile();
        const bool existed = QFileInfo(live).isFile();
        if (ReadSettings(SourceFile()) || !existed) return;
        // A file without a single setting (what a full disk or a crash leaves) would start the
        // viewer without colours; it counts as missing, and is kept beside the new one.
        if (SetAside(live)) {
            settingsReplacement = QString(
                "SetGraphInfo.ini 파일을 읽을 수 없어 기본 설정으로 다시 만들었습니다. 이전 파일은 "
                "SetGraphInfo.ini.bak 으로 남겨 두었습니다.\n"
                "SetGraphInfo.ini could not be read and was made anew from the default settings; "
                "the old file is kept as SetGraphInfo.ini.bak.");
            ReadSettings(SourceFile());
        } else {
            settingsReplacement = QString(
                "SetGraphInfo.ini 파일을 읽을 수 없어 기본 설정을 사용합니다.\n"
                "SetGraphInfo.ini could not be read; the default settings are used.");
            ReadSettings(DefaultSettingsFile());
        }
    } catch (const RuntimeError&) {
        // Ends here, keeping what was read.
    }
}

const QString& SettingsReplacement() {
    return settingsReplacement;
}

void SaveGraphInfo() {
    try {
        const QString file = SettingsFile();
        auto put = [&](const QString& key, const QString& value) {
            WritePrivateProfileString("Color", key, value, file);
        };
        for (int k = 1; k <= 9; ++k)
            put(QString("Plots_Color_%1").arg(k), QString::number(PlotColor(k)));
        put("TIME_Color", QString::number(XAxisColor));
        put("TEMP_Color", QString::number(Y1AxisColor));
        put("OUTPUT_Color", QString::number(Y2AxisColor));
        // The Y scale is written with "." whatever the locale, as it is read back.
        put("Min_PVZoom", ValueText15(YRange(0)));
        put("Max_PVZooM", ValueText15(YRange(1)));
        put("X_Major", "0");
        put("Y_Major", "0");
    } catch (const RuntimeError&) {
    }
}

void WriteSetting(const QString& section, const QString& key, const QString& value) {
    WritePrivateProfileString(section, key, value, SettingsFile());
}

}  // namespace tv
