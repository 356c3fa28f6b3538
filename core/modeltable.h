#pragma once
// The one table of controller models: family, values per record by file kind and channel tag,
// value names and slots, and whether plots 4 and 5 go to the axis of the measured values.
// Codes are compared exactly (case-sensitive, whole code).
#include <QString>
#include <QStringList>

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

Family FamilyOf(const QString& code);

// Codes that the open command accepts from a CSV model line.
bool AcceptedCsvModel(const QString& code);

// Values per record. tagSet: the file's channel tag is not empty.
// CSV: allChannels is the three-channel family's all-channels flag; 0 = no records read.
int CsvValueCount(const QString& code, bool allChannels);
int LogValueCount(const QString& code, bool tagSet);
int DatValueCount(const QString& code);  // 0 for a code that is not of the DAT family

// The value slot that value j (1-based, file order) of a record fills: slot j, except the
// fourth value of the four-value variant, which is held in MV2 (slot 6) and drawn as plot 4.
int SlotOfValue(const QString& code, int j);

// Plots 4 and 5 are bound to the axis of the measured values (axis 3) when values 4 and 5 are
// the PV and SP of a further channel or zone.
bool PlotsFourFiveOnAxis3(const QString& code, int valueCount);

// The value names of the export's title line, for a file with n values of this model.
QStringList ExportValueNames(const QString& code, int valueCount);

// Whether the file of set k holds every channel of the three-channel family: the one decision
// that the sizing, the parse, the plots, the legend, the read-out and the statistics follow.
// For QUL4500 it is the all-channels flag that the open takes from the channel tag, whatever
// digit the tag line ends in; for the variants, for which the open names no case, a channel
// number (Label3(5)) of 0.
bool AllChannelsOf(int k);

// Sizes the columns of DataRec(frmNo) for RecCount(frmNo) records by ModelName(frmNo).
void FuncRedimData();

}  // namespace tv
