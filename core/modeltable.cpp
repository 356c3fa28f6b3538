/*
 * Holds one constant row of properties per known model code. Every query looks its code up in that
 * table and reads fields of the row it finds; a code that matches no row gets the fallback row.
 * The row helpers build the rows of a family from the one argument or two in which they differ.
 * AllChannelsOf and FuncRedimData combine the table with the shared per-set state.
 */
#include "modeltable.h"

#include <QLatin1String>
#include <algorithm>

#include "modDefine.h"
#include "numtext.h"

namespace tv {
namespace {

// One initialiser per row reads as a table.
// clang-format off
using Keys = std::array<int8_t, 9>;
constexpr Keys kNoKeys{};
// A bit mask of both file kinds, tested by DeliveredBy.
constexpr uint8_t kCsvLog = kCsvFile | kLogFile;

// The two-channel family; QUL4200 alone is combined by the merge window.
constexpr ModelInfo TwoChannelRow(const char* code, bool mergeable) {
    // With a channel tag the LOG holds 3 values, one channel; with a blank tag it holds 6.
    return {.code = code, .family = Family::TwoChannel, .kinds = kCsvLog,
            .channelHeader = ChannelHeader::Tag, .allChannelsBy = AllChannelsBy::Never,
            .csvValues = 3, .csvValuesAll = 3, .logValuesTag = 3, .logValuesBlank = 6,
            .datChannels = 1, .fourthSlot = 4, .fourFiveOnAxis3 = true,
            .exportNames = ExportNames::Channels, .mergeable = mergeable, .captionKey = 3,
            .graph = GraphLayout::Channels, .legendChannels = 2, .graphKeys = kNoKeys,
            .statCaptionKey = 21, .statFirstKey = 6, .statRows = 3, .statTagged = true,
            .block = BlockLayout::TwoChannelsByTag, .sheet = SheetLayout::OneChannel,
            .colours = ColourLayout::OneChannel, .elapsed = ElapsedPlots::TwoChannelsByTag};
}

// Six values in each file kind, whatever the tag.
constexpr ModelInfo TempHumidityRow(const char* code) {
    return {.code = code, .family = Family::TempHumidity, .kinds = kCsvLog,
            .channelHeader = ChannelHeader::None, .allChannelsBy = AllChannelsBy::Never,
            .csvValues = 6, .csvValuesAll = 6, .logValuesTag = 6, .logValuesBlank = 6,
            .datChannels = 1, .fourthSlot = 4, .fourFiveOnAxis3 = false,
            .exportNames = ExportNames::TempHumidity, .mergeable = false, .captionKey = 7,
            .graph = GraphLayout::Keys, .legendChannels = 0, .graphKeys = {4, 5, 6, 8, 9, 10},
            .statCaptionKey = 22, .statFirstKey = 6, .statRows = 6, .statTagged = false,
            .block = BlockLayout::Keys, .sheet = SheetLayout::Keys,
            .colours = ColourLayout::TempHumidity, .elapsed = ElapsedPlots::Six};
}

// The variants of the three-channel family come from LOG files only and hold one channel.
constexpr ModelInfo VariantRow(const char* code) {
    // There is no CSV value count, and whether all channels show follows the window's channel
    // number.
    return {.code = code, .family = Family::ThreeChannelVariant, .kinds = kLogFile,
            .channelHeader = ChannelHeader::None, .allChannelsBy = AllChannelsBy::ChannelNumber,
            .csvValues = 0, .csvValuesAll = 0, .logValuesTag = 3, .logValuesBlank = 3,
            .datChannels = 1, .fourthSlot = 4, .fourFiveOnAxis3 = true,
            .exportNames = ExportNames::OneChannel, .mergeable = false, .captionKey = 3,
            .graph = GraphLayout::Channels, .legendChannels = 3, .graphKeys = kNoKeys,
            .statCaptionKey = 0, .statFirstKey = 6, .statRows = 0, .statTagged = false,
            .block = BlockLayout::ThreeChannelsByAll, .sheet = SheetLayout::VariantByAll,
            .colours = ColourLayout::ThreeChannelsByAll,
            .elapsed = ElapsedPlots::ThreeChannelsByAll};
}

// The DAT family: QUL210 with one channel, QUL220 with two.
constexpr ModelInfo DatRow(const char* code, bool two) {
    // Delivered by DAT files only. datChannels is 2 for QUL220, so DatValueCount gives 6; for
    // QUL210 it gives 3.
    return {.code = code, .family = two ? Family::Dat220 : Family::Dat210, .kinds = kDatFile,
            .channelHeader = ChannelHeader::None, .allChannelsBy = AllChannelsBy::Never,
            .csvValues = 0, .csvValuesAll = 0, .logValuesTag = 3, .logValuesBlank = 3,
            .datChannels = static_cast<int8_t>(two ? 2 : 1), .fourthSlot = 4,
            .fourFiveOnAxis3 = true,
            .exportNames = two ? ExportNames::Channels : ExportNames::OneChannel,
            .mergeable = false, .captionKey = 3, .graph = GraphLayout::Channels,
            .legendChannels = 2, .graphKeys = kNoKeys, .statCaptionKey = 21, .statFirstKey = 6,
            .statRows = 3, .statTagged = true,
            .block = two ? BlockLayout::TwoChannelsByTag : BlockLayout::Keys,
            .sheet = two ? SheetLayout::TwoChannels : SheetLayout::OneChannel,
            .colours = ColourLayout::DatChannels,
            .elapsed = two ? ElapsedPlots::Six : ElapsedPlots::Three};
}

// Codes are compared whole, so QUL4100 and QUL4100-R7 never match each other's rows.
constexpr ModelInfo kRows[] = {
    TwoChannelRow("QUL4100", false),
    TwoChannelRow("QUL4200", true),
    {.code = "QUL4100-R7", .family = Family::FourValue, .kinds = kLogFile,
     .channelHeader = ChannelHeader::None, .allChannelsBy = AllChannelsBy::Never, .csvValues = 0,
     .csvValuesAll = 0, .logValuesTag = 4, .logValuesBlank = 4, .datChannels = 1, .fourthSlot = 6,
     .fourFiveOnAxis3 = false, .exportNames = ExportNames::FourValue, .mergeable = false,
     .captionKey = 3, .graph = GraphLayout::Keys, .legendChannels = 0, .graphKeys = {4, 5, 21, 22},
     .statCaptionKey = 0, .statFirstKey = 6, .statRows = 0, .statTagged = false,
     .block = BlockLayout::FourValue, .sheet = SheetLayout::FourValue,
     .colours = ColourLayout::FourValue, .elapsed = ElapsedPlots::FourValue},
    TempHumidityRow("QUL4300"),
    TempHumidityRow("QUL230"),
    {.code = "QUL4400", .family = Family::ThreeZone, .kinds = kCsvLog,
     .channelHeader = ChannelHeader::None, .allChannelsBy = AllChannelsBy::Never, .csvValues = 9,
     .csvValuesAll = 9, .logValuesTag = 9, .logValuesBlank = 9, .datChannels = 1, .fourthSlot = 4,
     .fourFiveOnAxis3 = true, .exportNames = ExportNames::ThreeZone, .mergeable = false,
     .captionKey = 11, .graph = GraphLayout::Keys, .legendChannels = 0,
     .graphKeys = {12, 13, 14, 15, 16, 17, 18, 19, 20}, .statCaptionKey = 23, .statFirstKey = 12,
     .statRows = 9, .statTagged = false, .block = BlockLayout::Keys, .sheet = SheetLayout::Keys,
     .colours = ColourLayout::ThreeZone, .elapsed = ElapsedPlots::Nine},
    {.code = "QUL4500", .family = Family::ThreeChannel, .kinds = kCsvLog,
     .channelHeader = ChannelHeader::TagAndChannel, .allChannelsBy = AllChannelsBy::Flag,
     .csvValues = 3, .csvValuesAll = 9, .logValuesTag = 3, .logValuesBlank = 9, .datChannels = 1,
     .fourthSlot = 4, .fourFiveOnAxis3 = true, .exportNames = ExportNames::Channels,
     .mergeable = true, .captionKey = 3, .graph = GraphLayout::Channels, .legendChannels = 3,
     .graphKeys = kNoKeys, .statCaptionKey = 21, .statFirstKey = 6, .statRows = 3,
     .statTagged = true, .block = BlockLayout::ThreeChannelsByAll, .sheet = SheetLayout::OneChannel,
     .colours = ColourLayout::ThreeChannelsByAll, .elapsed = ElapsedPlots::ThreeChannelsByAll},
    VariantRow("QUL4500-R11"),
    VariantRow("QUL4500-R12"),
    DatRow("QUL210", false),
    DatRow("QUL220", true),
};

// A code that no row names: the LOG reader still reads three values of it.
constexpr ModelInfo kUnknown{
    .code = nullptr, .family = Family::None, .kinds = 0, .channelHeader = ChannelHeader::None,
    .allChannelsBy = AllChannelsBy::Never, .csvValues = 0, .csvValuesAll = 0, .logValuesTag = 3,
    .logValuesBlank = 3, .datChannels = 1, .fourthSlot = 4, .fourFiveOnAxis3 = true,
    .exportNames = ExportNames::OneChannel, .mergeable = false, .captionKey = 0,
    .graph = GraphLayout::None, .legendChannels = 0, .graphKeys = kNoKeys, .statCaptionKey = 0,
    .statFirstKey = 6, .statRows = 0, .statTagged = false, .block = BlockLayout::None,
    .sheet = SheetLayout::None, .colours = ColourLayout::Unknown, .elapsed = ElapsedPlots::Three};
// clang-format on

}  // namespace

// A linear, exact and case-sensitive comparison with each row's code. For example, "qul4100" or "
// QUL4100" gets kUnknown.
const ModelInfo& ModelInfoOf(const QString& code) {
    for (const ModelInfo& row : kRows)
        if (code == QLatin1String(row.code)) return row;
    return kUnknown;
}

Family FamilyOf(const QString& code) {
    return ModelInfoOf(code).family;
}

// kUnknown's kinds are 0, so an unknown code is delivered by no kind of file.
bool DeliveredBy(const QString& code, FileKindBit kind) {
    return (ModelInfoOf(code).kinds & kind) != 0;
}

bool AcceptedCsvModel(const QString& code) {
    return DeliveredBy(code, kCsvFile);
}

// For example, QUL4500 gives 3, or 9 when all channels are shown.
int CsvValueCount(const QString& code, bool allChannels) {
    const ModelInfo& m = ModelInfoOf(code);
    return allChannels ? m.csvValuesAll : m.csvValues;
}

// For example, QUL4100 gives 3 with a tag and 6 with a blank tag.
int LogValueCount(const QString& code, bool tagSet) {
    const ModelInfo& m = ModelInfoOf(code);
    return tagSet ? m.logValuesTag : m.logValuesBlank;
}

// There are 3 values per channel for DAT models only: QUL220 gives 6, while QUL4100 gives 0 even
// though its datChannels is 1.
int DatValueCount(const QString& code) {
    const ModelInfo& m = ModelInfoOf(code);
    return (m.kinds & kDatFile) ? 3 * m.datChannels : 0;
}

int DatChannelCount(const QString& code) {
    return ModelInfoOf(code).datChannels;
}

// At least the first three slots are sized: QUL4100-R7, whose CSV count is 0, gives 3.
int CsvSizedSlots(const QString& code, bool allChannels) {
    return std::max(3, CsvValueCount(code, allChannels));
}

// Only value 4 can move: for QUL4100-R7 it lands in slot 6, leaving slots 4 and 5 unfilled.
int SlotOfValue(const QString& code, int j) {
    return j == 4 ? ModelInfoOf(code).fourthSlot : j;
}

// Both conditions are needed. QUL4100 with a tag has 3 values, giving false; with a blank tag it
// has 6, giving true. QUL4300 has 6 values, but its row gives false.
bool PlotsFourFiveOnAxis3(const QString& code, int valueCount) {
    return valueCount >= 5 && ModelInfoOf(code).fourFiveOnAxis3;
}

QStringList ExportValueNames(const QString& code, int valueCount) {
    static const QStringList oneChannel{"PV", "SP", "MV"};
    static const QStringList channels{"CH1_PV", "CH1_SP", "CH1_MV", "CH2_PV", "CH2_SP",
                                      "CH2_MV", "CH3_PV", "CH3_SP", "CH3_MV"};
    switch (ModelInfoOf(code).exportNames) {
        case ExportNames::TempHumidity:
            return {"TPV", "TSP", "TMV", "HPV", "HSP", "HMV"};
        case ExportNames::ThreeZone:
            return {"Hi.PV",  "Hi.SP", "Hi.MV", "Exp.PV", "Exp.SP",
                    "Exp.MV", "Lo.PV", "Lo.SP", "Lo.MV"};
        case ExportNames::FourValue:
            // The two further values are outputs, as the legend names them.
            return {"PV", "SP", "MV1", "MV2"};
        case ExportNames::Channels:
            // Three values or fewer get the plain PV, SP, MV names. More take the first valueCount
            // channel names: 6 values give CH1 and CH2; mid stops at the nine it holds.
            return valueCount <= 3 ? oneChannel : channels.mid(0, valueCount);
        case ExportNames::OneChannel:
            break;
    }
    // One channel: the three-channel variants, QUL210, and the three values that the LOG
    // reader reads for a code it does not know.
    return oneChannel;
}

bool MergeableModel(const QString& code) {
    return ModelInfoOf(code).mergeable;
}

// Flag reads the set's stored choice. ChannelNumber is true when set k has no window, or when
// LeadingNumber of Label3(5)'s caption is 0. Never, and any other case, gives false.
bool AllChannelsOf(int k) {
    switch (ModelInfoOf(ModelName(k)).allChannelsBy) {
        case AllChannelsBy::Flag:
            return AllChannels(k);
        case AllChannelsBy::ChannelNumber: {
            const GraphWindowFace* w = frmObject(k);
            return !w || LeadingNumber(w->Label3(5)->Caption()) == 0;
        }
        case AllChannelsBy::Never:
            break;
    }
    return false;
}

// Sizes the columns of set frmNo to RecCount: the time and slots 1..3 always, slots 4..6 from 6
// sized slots, and 7..9 from 9. For example, QUL4300 gives 6 and QUL4400 gives 9.
void FuncRedimData() {
    const int k = frmNo;
    const int64_t n = RecCount(k);
    WindowData& d = DataRec(k);
    d.Time.Redim(n);  // a count of 0 is refused here, before any column changes
    d.SP1.Redim(n);
    d.PV1.Redim(n);
    d.MV1.Redim(n);
    const int sized = CsvSizedSlots(ModelName(k), AllChannelsOf(k));
    // Columns not sized here keep the size they already had.
    if (sized >= 6) {
        d.SP2.Redim(n);
        d.PV2.Redim(n);
        d.MV2.Redim(n);
    }
    if (sized >= 9) {
        d.SP3.Redim(n);
        d.PV3.Redim(n);
        d.MV3.Redim(n);
    }
}

}  // namespace tv
