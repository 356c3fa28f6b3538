#include "modeltable.h"

#include "modDefine.h"
#include "numtext.h"

namespace tv {

Family FamilyOf(const QString& code) {
    if (code == "QUL4100" || code == "QUL4200") return Family::TwoChannel;
    if (code == "QUL4100-R7") return Family::FourValue;
    if (code == "QUL4300" || code == "QUL230") return Family::TempHumidity;
    if (code == "QUL4400") return Family::ThreeZone;
    if (code == "QUL4500") return Family::ThreeChannel;
    if (code == "QUL4500-R11" || code == "QUL4500-R12") return Family::ThreeChannelVariant;
    if (code == "QUL210") return Family::Dat210;
    if (code == "QUL220") return Family::Dat220;
    return Family::None;
}

bool AcceptedCsvModel(const QString& code) {
    return code == "QUL4100" || code == "QUL4200" || code == "QUL4300" || code == "QUL230" ||
           code == "QUL4400" || code == "QUL4500";
}

int CsvValueCount(const QString& code, bool allChannels) {
    if (!AcceptedCsvModel(code)) return 0;
    switch (FamilyOf(code)) {
        case Family::TwoChannel:
            return 3;
        case Family::TempHumidity:
            return 6;
        case Family::ThreeZone:
            return 9;
        case Family::ThreeChannel:
            return allChannels ? 9 : 3;
        default:
            return 0;
    }
}

int LogValueCount(const QString& code, bool tagSet) {
    switch (FamilyOf(code)) {
        case Family::TwoChannel:
            return tagSet ? 3 : 6;
        case Family::FourValue:
            return 4;
        case Family::TempHumidity:
            return 6;
        case Family::ThreeZone:
            return 9;
        case Family::ThreeChannel:
            return tagSet ? 3 : 9;
        default:
            return 3;
    }
}

int DatValueCount(const QString& code) {
    if (code == "QUL210") return 3;
    if (code == "QUL220") return 6;
    return 0;
}

int SlotOfValue(const QString& code, int j) {
    if (j == 4 && FamilyOf(code) == Family::FourValue) return 6;
    return j;
}

bool PlotsFourFiveOnAxis3(const QString& code, int valueCount) {
    if (valueCount < 5) return false;
    const Family f = FamilyOf(code);
    return f != Family::TempHumidity && f != Family::FourValue;
}

QStringList ExportValueNames(const QString& code, int valueCount) {
    static const QStringList oneChannel{"PV", "SP", "MV"};
    static const QStringList channels{"CH1_PV", "CH1_SP", "CH1_MV", "CH2_PV", "CH2_SP",
                                      "CH2_MV", "CH3_PV", "CH3_SP", "CH3_MV"};
    switch (FamilyOf(code)) {
        case Family::TempHumidity:
            return {"TPV", "TSP", "TMV", "HPV", "HSP", "HMV"};
        case Family::ThreeZone:
            return {"Hi.PV",  "Hi.SP", "Hi.MV", "Exp.PV", "Exp.SP",
                    "Exp.MV", "Lo.PV", "Lo.SP", "Lo.MV"};
        case Family::FourValue:
            // The two further values are outputs, as the legend names them.
            return {"PV", "SP", "MV1", "MV2"};
        case Family::TwoChannel:
        case Family::ThreeChannel:
        case Family::Dat220:
            return valueCount <= 3 ? oneChannel : channels.mid(0, valueCount);
        default:
            // One channel: a tagged file, the three-channel variants, QUL210, and the three
            // values that the LOG reader reads for a code it does not know.
            return oneChannel;
    }
}

bool AllChannelsOf(int k) {
    const QString& model = ModelName(k);
    if (model == "QUL4500") return AllChannels(k);
    if (model != "QUL4500-R11" && model != "QUL4500-R12") return false;
    const GraphWindowFace* w = frmObject(k);
    return !w || LeadingNumber(w->Label3(5)->Caption()) == 0;
}

void FuncRedimData() {
    const int k = frmNo;
    const int64_t n = RecCount(k);
    WindowData& d = DataRec(k);
    d.Time.Redim(n);  // a count of 0 is refused here, before any column changes
    d.SP1.Redim(n);
    d.PV1.Redim(n);
    d.MV1.Redim(n);
    const QString& model = ModelName(k);
    auto sizeChannel2 = [&] {
        d.SP2.Redim(n);
        d.PV2.Redim(n);
        d.MV2.Redim(n);
    };
    auto sizeChannel3 = [&] {
        d.SP3.Redim(n);
        d.PV3.Redim(n);
        d.MV3.Redim(n);
    };
    if (model == "QUL4300" || model == "QUL230") {
        sizeChannel2();
    } else if (model == "QUL4400") {
        sizeChannel2();
        sizeChannel3();
    } else if (model == "QUL4500" && AllChannelsOf(k)) {
        sizeChannel2();
        sizeChannel3();
    }
}

}  // namespace tv
