#pragma once
// The one table of controller models: family, values per record by file kind and channel tag,
// value names and slots, whether plots 4 and 5 go to the axis of the measured values, and the
// layout that each window and routine gives the model's values. One row per model code (the
// only place the codes are spelled); every routine asks the table instead of comparing codes.
// Codes are compared exactly (case-sensitive, whole code); a code that no row names gets the
// row of an unknown code.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace tv {

enum class Family {
    None,
    TwoChannel,           // QUL4100, QUL4200
    FourValue,            // QUL4100-R7
    TempHumidity,         // QUL4300, QUL230
    ThreeZone,            // QUL4400
    ThreeChannel,         // QUL4500
    ThreeChannelVariant,  // QUL4500-R11, QUL4500-R12
    Dat210,               // QUL210
    Dat220,               // QUL220
};

// The file kinds that deliver a code (bits of ModelInfo::kinds).
enum FileKindBit : uint8_t { kCsvFile = 1, kLogFile = 2, kDatFile = 4 };

// What the open command takes from a file's channel line (CSV line 2, LOG field 2) besides the
// LOG file's tag, which it takes for every model.
enum class ChannelHeader {
    None,           // CSV: nothing
    Tag,            // CSV: the tag
    TagAndChannel,  // the tag, the channel number (Label3(5)) and the all-channels flag
};

// Where AllChannelsOf(k) comes from.
enum class AllChannelsBy { Never, Flag, ChannelNumber };

// The value names of the export's title line.
enum class ExportNames { OneChannel, Channels, FourValue, TempHumidity, ThreeZone };

// The legend texts of the graph window, its value read-out and its range-statistics rows.
enum class GraphLayout {
    None,      // nothing laid out
    Channels,  // PV, SP, MV per channel: the tag's one channel, or legendChannels channels
    Keys,      // one text per value: graphKeys, in file order
};

// The rows of the table window's block statistics.
enum class BlockLayout {
    None,
    TwoChannelsByTag,    // the tag's channel, or two channels with a prefix on each name
    FourValue,           // PV, SP and the two outputs
    Keys,                // statistics texts statFirstKey.. (statRows of them), whatever the tag
    ThreeChannelsByAll,  // one channel, or three with the prefix on each channel's PV
};

// The columns of the table window.
enum class SheetLayout {
    None,          // only the row count
    OneChannel,    // the tag and PV, SP, MV of channel 1
    TwoChannels,   // CH1_ and CH2_ PV, SP, MV
    FourValue,     // PV, SP, MV1, MV2
    Keys,          // statistics texts statFirstKey.. over the first statRows slots
    VariantByAll,  // OneChannel, or CH1_ to CH3_ when the all-channels flag is set
};

// The colour columns of the display-settings dialog.
enum class ColourLayout {
    Unknown,             // every column, design headings
    DatChannels,         // CH1, CH2
    OneChannel,          // one heading
    FourValue,           // one heading and a second column without colours 5 and 6
    TempHumidity,        // temperature, humidity
    ThreeZone,           // the three zones
    ThreeChannelsByAll,  // one channel, or CH1 to CH3 when the all-channels flag is set
};

// The plots that the time-axis commands draw against elapsed time.
enum class ElapsedPlots {
    Three,               // plots 1 to 3
    TwoChannelsByTag,    // 1 to 6 with an empty tag, else 1 to 3
    Six,                 // 1 to 6
    Nine,                // 1 to 9
    ThreeChannelsByAll,  // 1 to 9 when AllChannelsOf, else 1 to 3
    FourValue,           // 1 to 3, and plot 4 from MV2
};

struct ModelInfo {
    const char* code;  // nullptr: the row of a code that no row names
    Family family;
    uint8_t kinds;  // FileKindBit
    ChannelHeader channelHeader;
    AllChannelsBy allChannelsBy;
    int8_t csvValues, csvValuesAll;       // CSV values per record: one channel / all channels
    int8_t logValuesTag, logValuesBlank;  // LOG values per record: tag set / tag blank
    int8_t datChannels;                   // channels the DAT decoder reads from a record
    int8_t fourthSlot;                    // the slot that value 4 fills
    bool fourFiveOnAxis3;                 // plots 4 and 5 on axis 3 when there are 5 values or more
    ExportNames exportNames;
    bool mergeable;  // the merge window combines files of this model
    // Graph window.
    int8_t captionKey;  // graph text of the window caption; 0: the caption stays
    GraphLayout graph;
    int8_t legendChannels;            // Channels: the channels named by an all-channel file
    std::array<int8_t, 9> graphKeys;  // Keys: graph texts, 0 after the last
    // The range statistics as the print page and the table window's heads name them.
    int8_t statCaptionKey;  // table text of the table window's caption; 0: no heads
    int8_t statFirstKey, statRows;
    bool statTagged;  // the names carry the channel tag
    BlockLayout block;
    SheetLayout sheet;
    ColourLayout colours;
    ElapsedPlots elapsed;
};

// The row of a code; the row of an unknown code for one that no row names.
const ModelInfo& ModelInfoOf(const QString& code);

Family FamilyOf(const QString& code);

// Whether files of kind (a FileKindBit) deliver the code.
bool DeliveredBy(const QString& code, FileKindBit kind);

// Codes that the open command accepts from a CSV model line.
bool AcceptedCsvModel(const QString& code);

// Values per record. tagSet: the file's channel tag is not empty.
// CSV: allChannels is the three-channel family's all-channels flag; 0 = no records read.
int CsvValueCount(const QString& code, bool allChannels);
int LogValueCount(const QString& code, bool tagSet);
int DatValueCount(const QString& code);  // 0 for a code that is not of the DAT family

// The channels the DAT decoder reads for a code: two for the two-channel DAT model, else one.
int DatChannelCount(const QString& code);

// The value slots (1 to the result) a CSV load sizes: channel 1 always, and those of the
// values it reads.
int CsvSizedSlots(const QString& code, bool allChannels);

// The value slot that value j (1-based, file order) of a record fills: slot j, except the
// fourth value of the four-value variant, which is held in MV2 (slot 6) and drawn as plot 4.
int SlotOfValue(const QString& code, int j);

// Plots 4 and 5 are bound to the axis of the measured values (axis 3) when values 4 and 5 are
// the PV and SP of a further channel or zone.
bool PlotsFourFiveOnAxis3(const QString& code, int valueCount);

// The value names of the export's title line, for a file with n values of this model.
QStringList ExportValueNames(const QString& code, int valueCount);

// Whether the merge window combines files of this model.
bool MergeableModel(const QString& code);

// Whether the file of set k holds every channel of the three-channel family: the one decision
// that the sizing, the parse, the plots, the legend, the read-out and the statistics follow.
// For QUL4500 it is the all-channels flag that the open takes from the channel tag, whatever
// digit the tag line ends in; for the variants, for which the open names no case, a channel
// number (Label3(5)) of 0.
bool AllChannelsOf(int k);

// Sizes the columns of DataRec(frmNo) for RecCount(frmNo) records by ModelName(frmNo).
void FuncRedimData();

}  // namespace tv
