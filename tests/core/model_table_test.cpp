#include <gtest/gtest.h>

#include "export.h"
#include "modDefine.h"
#include "modeltable.h"

using namespace tv;

namespace {

// What the table answers for each code, and for codes that no row names.
struct ModelCase {
    const char* code;
    Family family;
    bool csv, log, dat;          // file kinds that deliver the code
    int csvTag, csvAll;          // CSV values per record, one channel / all channels
    int logTag, logBlank;        // LOG values per record, tag set / blank
    int datValues, datChannels;  // DAT values plotted, channels decoded
    int sizedTag, sizedAll;      // slots a CSV load sizes
    int fourthSlot;
    bool axis3;  // plots 4 and 5 on the axis of the measured values
    bool mergeable;
    const char* logBlankTitle;  // export title of a LOG file with a blank tag
};

const ModelCase kModels[] = {
    {"QUL4100", Family::TwoChannel, true, true, false, 3, 3, 3, 6, 0, 1, 3, 3, 4, true, false,
     "TIME,CH1_PV,CH1_SP,CH1_MV,CH2_PV,CH2_SP,CH2_MV"},
    {"QUL4200", Family::TwoChannel, true, true, false, 3, 3, 3, 6, 0, 1, 3, 3, 4, true, true,
     "TIME,CH1_PV,CH1_SP,CH1_MV,CH2_PV,CH2_SP,CH2_MV"},
    {"QUL4100-R7", Family::FourValue, false, true, false, 0, 0, 4, 4, 0, 1, 3, 3, 6, false, false,
     "TIME,PV,SP,MV1,MV2"},
    {"QUL4300", Family::TempHumidity, true, true, false, 6, 6, 6, 6, 0, 1, 6, 6, 4, false, false,
     "TIME,TPV,TSP,TMV,HPV,HSP,HMV"},
    {"QUL230", Family::TempHumidity, true, true, false, 6, 6, 6, 6, 0, 1, 6, 6, 4, false, false,
     "TIME,TPV,TSP,TMV,HPV,HSP,HMV"},
    {"QUL4400", Family::ThreeZone, true, true, false, 9, 9, 9, 9, 0, 1, 9, 9, 4, true, false,
     "TIME,Hi.PV,Hi.SP,Hi.MV,Exp.PV,Exp.SP,Exp.MV,Lo.PV,Lo.SP,Lo.MV"},
    {"QUL4500", Family::ThreeChannel, true, true, false, 3, 9, 3, 9, 0, 1, 3, 9, 4, true, true,
     "TIME,CH1_PV,CH1_SP,CH1_MV,CH2_PV,CH2_SP,CH2_MV,CH3_PV,CH3_SP,CH3_MV"},
    {"QUL4500-R11", Family::ThreeChannelVariant, false, true, false, 0, 0, 3, 3, 0, 1, 3, 3, 4,
     true, false, "TIME,PV,SP,MV"},
    {"QUL4500-R12", Family::ThreeChannelVariant, false, true, false, 0, 0, 3, 3, 0, 1, 3, 3, 4,
     true, false, "TIME,PV,SP,MV"},
    {"QUL210", Family::Dat210, false, false, true, 0, 0, 3, 3, 3, 1, 3, 3, 4, true, false,
     "TIME,PV,SP,MV"},
    {"QUL220", Family::Dat220, false, false, true, 0, 0, 3, 3, 6, 2, 3, 3, 4, true, false,
     "TIME,PV,SP,MV"},
    {"QUL270", Family::None, false, false, false, 0, 0, 3, 3, 0, 1, 3, 3, 4, true, false,
     "TIME,PV,SP,MV"},
    {"qul4400", Family::None, false, false, false, 0, 0, 3, 3, 0, 1, 3, 3, 4, true, false,
     "TIME,PV,SP,MV"},
    {"", Family::None, false, false, false, 0, 0, 3, 3, 0, 1, 3, 3, 4, true, false,
     "TIME,PV,SP,MV"},
};

}  // namespace

TEST(ModelTableTest, EveryCodesAnswers) {
    for (const ModelCase& c : kModels) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(FamilyOf(c.code), c.family);
        EXPECT_EQ(AcceptedCsvModel(c.code), c.csv);
        EXPECT_EQ(DeliveredBy(c.code, kCsvFile), c.csv);
        EXPECT_EQ(DeliveredBy(c.code, kLogFile), c.log);
        EXPECT_EQ(DeliveredBy(c.code, kDatFile), c.dat);
        EXPECT_EQ(CsvValueCount(c.code, false), c.csvTag);
        EXPECT_EQ(CsvValueCount(c.code, true), c.csvAll);
        EXPECT_EQ(LogValueCount(c.code, true), c.logTag);
        EXPECT_EQ(LogValueCount(c.code, false), c.logBlank);
        EXPECT_EQ(DatValueCount(c.code), c.datValues);
        EXPECT_EQ(DatChannelCount(c.code), c.datChannels);
        EXPECT_EQ(CsvSizedSlots(c.code, false), c.sizedTag);
        EXPECT_EQ(CsvSizedSlots(c.code, true), c.sizedAll);
        for (int j = 1; j <= 9; ++j) EXPECT_EQ(SlotOfValue(c.code, j), j == 4 ? c.fourthSlot : j);
        EXPECT_EQ(PlotsFourFiveOnAxis3(c.code, 6), c.axis3);
        EXPECT_FALSE(PlotsFourFiveOnAxis3(c.code, 4));
        EXPECT_EQ(MergeableModel(c.code), c.mergeable);
        EXPECT_EQ(ExportTitle(c.code, false, false), c.logBlankTitle);
        // A tagged file names one channel's values, whatever the model's scheme.
        if (c.logTag == 3) {
            EXPECT_EQ(ExportTitle(c.code, true, false), "TIME,PV,SP,MV");
        }
        if (c.dat) {
            EXPECT_EQ(ExportTitle(c.code, false, true).count(','), c.datValues);
        }
    }
}

TEST(ModelTableTest, AllChannelsComeFromTheFlagOrTheChannelNumber) {
    // Without a graph window the variants count as holding every channel.
    struct Case {
        const char* code;
        bool flag, expected;
    } cases[] = {{"QUL4500", true, true},      {"QUL4500", false, false},
                 {"QUL4500-R11", false, true}, {"QUL4500-R12", true, true},
                 {"QUL4400", true, false},     {"QUL4100", true, false}};
    for (const Case& c : cases) {
        ResetSharedState();
        ModelName(2) = c.code;
        AllChannels(2) = c.flag;
        EXPECT_EQ(AllChannelsOf(2), c.expected) << c.code << " " << c.flag;
    }
    ResetSharedState();
}
