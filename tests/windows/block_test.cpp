// Block statistics of the table window: the minimum and maximum of every value over the
// selected rows, by model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fpspread.h"
#include "frmDataDigital_1.h"
#include "modDefine.h"
#include "numtext.h"
#include "test_app.h"

using namespace tv;

namespace {

using Texts = std::vector<std::string>;

// Sizes the column for every text before appending them in order.
void Fill(TextColumn& c, const Texts& texts) {
    c.Redim(static_cast<int64_t>(texts.size()));
    for (const std::string& t : texts) c.Append(t);
}

class BlockTest : public ::testing::Test {
  protected:
    // Each language entry's text is its own kind and number, so an expected head such as "D6" or
    // "G21" names the entry the table used.
    void SetUp() override {
        test::App();
        ResetSharedState();
        for (int i = 1; i <= 23; ++i) Lang.DigitalText(i) = QString("D%1").arg(i);
        for (int i = 1; i <= 26; ++i) Lang.GraphText(i) = QString("G%1").arg(i);
        table_ = std::make_unique<frmDataDigital_1>(1, nullptr);
    }
    void TearDown() override {
        table_.reset();
        ResetSharedState();
    }

    // A file of the model in set 1: values[s - 1] is the column of value slot s.
    void Open(const QString& path, const QString& model, const QString& tag, bool all,
              const std::vector<Texts>& values) {
        // Open fills the globals of set 1, then loads the table, which reads them. Every column in
        // values must be as long as the first, which gives RecCount.
        FilePath(1) = path;
        ModelName(1) = model;
        ChannelTag(1) = tag;
        AllChannels(1) = all;
        const auto n = static_cast<int64_t>(values.front().size());
        RecCount(1) = static_cast<int32_t>(n);
        WindowData& d = DataRec(1);
        d.Time.Redim(n);
        // Record r is stamped r seconds after a fixed start, so the times are one second apart.
        for (int64_t r = 1; r <= n; ++r) d.Time.Set(r, MakeDateTime(2024, 3, 5, 0, 0, 0) + r);
        // values[s] goes into value slot s + 1.
        for (size_t s = 0; s < values.size(); ++s)
            Fill(SlotColumn(d, static_cast<int>(s) + 1), values[s]);
        table_->Load();
    }

    // Selects rows first..last as the grid reports a block.
    void Select(int64_t first, int64_t last) {
        // The table computes its statistics on the grid's block signal: columns 1 to 2, rows first
        // to last.
        emit table_->fpSpread1->RowsSelected(1, first, 2, last);
    }

    // Row heads are column 0 of the statistics grid, rows 1 to MaxRows.
    QStringList Heads() const {
        QStringList s;
        for (int64_t i = 1; i <= table_->fpSpread2->MaxRows(); ++i)
            s << table_->fpSpread2->GetText(0, i);
        return s;
    }
    QString Min(int row) const { return table_->fpSpread2->GetText(1, row); }
    QString Max(int row) const { return table_->fpSpread2->GetText(2, row); }

    std::unique_ptr<frmDataDigital_1> table_;
};

TEST_F(BlockTest, MinimumAndMaximumOfTheSelectedRowsByModel) {
    Open("T.CSV", "QUL4300", "", false,
         {{"12.5", "12", "30.25", "7"},
          {"1", "2", "3", "4"},
          {"0", "100", "50", "50"},
          {"60", "61.5", "62", "63"},
          {"-5", "-10.75", "-1", "0"},
          {"20000", "15000", "12000", "11000"}});
    Select(1, 3);
    // Row 0 of the statistics grid carries the column heads.
    EXPECT_EQ(table_->fpSpread2->GetText(1, 0), "D3");
    EXPECT_EQ(table_->fpSpread2->GetText(2, 0), "D4");
    // QUL4300 uses all six slots.
    EXPECT_EQ(Heads(), (QStringList{"D6", "D7", "D8", "D9", "D10", "D11"}));
    // Rows 1 to 3 only, shown with one or two decimals. For example, slot 1 has 12.5, 12 and
    // 30.25, giving 12.0 and 30.25; row 4 is excluded.
    const char* expected[][2] = {{"12.0", "30.25"}, {"1.0", "3.0"},     {"0.0", "100.0"},
                                 {"60.0", "62.0"},  {"-10.75", "-1.0"}, {"12000.0", "20000.0"}};
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(Min(i), expected[i - 1][0]) << i;
        EXPECT_EQ(Max(i), expected[i - 1][1]) << i;
    }
    // One row: minimum and maximum are that row's value.
    Select(2, 2);
    EXPECT_EQ(Min(1), "12.0");
    EXPECT_EQ(Max(1), "12.0");
    EXPECT_EQ(Min(6), "15000.0");
}

// One model case: file path, model, channel tag, the all-channels flag and the row heads the table
// must show.
struct RuleCase {
    const char* path;
    const char* model;
    const char* tag;
    bool all;
    QStringList heads;
};

class BlockRuleTest : public BlockTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(BlockRuleTest, RowHeadsFollowTheModel) {
    const RuleCase& c = GetParam();
    // Nine slots holding 1 and 2, so every row the rule shows must read 1.0 and 2.0. How many
    // heads appear tells how many slots the model's rule uses.
    std::vector<Texts> values(9, Texts{"1", "2"});
    Open(c.path, c.model, c.tag, c.all, values);
    Select(1, 2);
    EXPECT_EQ(Heads(), c.heads);
    for (int i = 1; i <= c.heads.size(); ++i) {
        EXPECT_EQ(Min(i), "1.0") << c.model << " row " << i;
        EXPECT_EQ(Max(i), "2.0") << c.model << " row " << i;
    }
}

// For example, QUL4100 without a tag shows six rows under CH1 and CH2, while QUL4200 tagged CH2
// shows three. With all channels, QUL4500 prefixes the channel only on the first row of each group
// of three.
INSTANTIATE_TEST_SUITE_P(
    Models, BlockRuleTest,
    ::testing::Values(RuleCase{"A.LOG",
                               "QUL4100",
                               "",
                               false,
                               {"CH1 D6", "CH1 D7", "CH1 D8", "CH2 D6", "CH2 D7", "CH2 D8"}},
                      RuleCase{"A.CSV", "QUL4200", "CH2", false, {"D6", "D7", "D8"}},
                      RuleCase{"A.DAT", "QUL210", "", false, {"D6", "D7", "D8"}},
                      RuleCase{"A.LOG", "QUL4100-R7", "", false, {"D6", "D7", "G21", "G22"}},
                      RuleCase{"A.CSV",
                               "QUL4400",
                               "",
                               false,
                               {"D12", "D13", "D14", "D15", "D16", "D17", "D18", "D19", "D20"}},
                      RuleCase{"A.CSV",
                               "QUL4500",
                               "",
                               true,
                               {"CH1 D6", "D7", "D8", "CH2 D6", "D7", "D8", "CH3 D6", "D7", "D8"}},
                      RuleCase{"A.LOG", "QUL4500-R11", "CH1", false, {"D6", "D7", "D8"}},
                      RuleCase{"A.LOG",
                               "QUL4500-R12",
                               "",
                               true,
                               {"CH1 D6", "D7", "D8", "CH2 D6", "D7", "D8", "CH3 D6", "D7", "D8"}},
                      RuleCase{"A.DAT",
                               "QUL220",
                               "",
                               false,
                               {"CH1 D6", "CH1 D7", "CH1 D8", "CH2 D6", "CH2 D7", "CH2 D8"}},
                      RuleCase{
                          "A.CSV", "QUL230", "T", false, {"D6", "D7", "D8", "D9", "D10", "D11"}}));

TEST_F(BlockTest, TextsWithoutANumberTakeNoPartAndNoOldResultStays) {
    Open("T.CSV", "QUL4200", "CH1", false,
         {{"5", "", "7"}, {"abc", "inf", ""}, {" 3.5", "-1", "2e1"}});
    Select(1, 3);
    EXPECT_EQ(Min(1), "5.0");
    EXPECT_EQ(Max(1), "7.0");
    EXPECT_EQ(Min(2), "");  // no number in the block
    EXPECT_EQ(Max(2), "");
    EXPECT_EQ(Min(3), "-1.0");
    EXPECT_EQ(Max(3), "20.0");
    // A block without any number clears what the block before showed.
    Select(2, 2);
    EXPECT_EQ(Min(1), "");
    EXPECT_EQ(Min(3), "-1.0");
}

TEST_F(BlockTest, ModelWithoutRuleWritesTheHeadsOnly) {
    Open("T.CSV", "QUL270", "", false, {{"1"}, {"2"}, {"3"}});
    // The grid is filled in beforehand, so a write by the statistics would show.
    table_->fpSpread2->SetMaxRows(2);
    table_->fpSpread2->SetText(1, 1, "kept");
    Select(1, 1);
    EXPECT_EQ(table_->fpSpread2->GetText(1, 0), "D3");
    // QUL270 has no rule: the column heads are written, but the row count and cells stay as they
    // were.
    EXPECT_EQ(table_->fpSpread2->MaxRows(), 2);
    EXPECT_EQ(Min(1), "kept");
}

TEST_F(BlockTest, LargeBlockGivesTheBruteForceExtremes) {
    constexpr int kRows = 300000;
    std::vector<Texts> values(3);
    // Seeds lie outside the value range, so the first counted value replaces them.
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    // The block leaves rows out at both ends of the data.
    const int first = 1234, last = kRows - 77;
    uint32_t seed = 7;
    for (int r = 1; r <= kRows; ++r) {
        for (int s = 0; s < 3; ++s) {
            seed = seed * 1103515245u + 12345u;
            // Values run from -1000.00 to 999.99 with two decimals.
            const int v = static_cast<int>(seed >> 8) % 200000 - 100000;
            char t[32];
            std::snprintf(t, sizeof t, "%.2f", v / 100.0);
            // Every thousandth row is empty and is skipped both here and by the table.
            values[static_cast<size_t>(s)].push_back(r % 1000 == 0 ? "" : t);
            if (r >= first && r <= last && r % 1000 != 0) {
                const float x = std::stof(t);
                lo[s] = std::min(lo[s], x);
                hi[s] = std::max(hi[s], x);
            }
        }
    }
    Open("BIG.CSV", "QUL4500", "CH1", false, values);
    Select(first, last);
    for (int s = 0; s < 3; ++s) {
        // Both sides go through the same float and format, so rounding matches.
        EXPECT_EQ(Min(s + 1), FormatNumber(lo[s], "###0.0#")) << s;
        EXPECT_EQ(Max(s + 1), FormatNumber(hi[s], "###0.0#")) << s;
    }

    // A load that replaced the set's columns while the table stayed open: the result is that of
    // the values the grid shows.
    Fill(DataRec(1).PV1, Texts(kRows, "5000"));
    // PV1 now holds only 5000, yet the result is unchanged: the statistics come from the texts the
    // grid shows, not from the set's columns.
    Select(first, last);
    EXPECT_EQ(Min(1), FormatNumber(lo[0], "###0.0#"));
    EXPECT_EQ(Max(1), FormatNumber(hi[0], "###0.0#"));
}

}  // namespace
