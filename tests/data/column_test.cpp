/*
 * Tests for TextColumn, a column of texts numbered from 1 that keeps a float value beside each
 * text. Redim sizes the column. Append, AppendBlock and AppendRaw then store elements in order up
 * to UBound, and Filled counts how many are stored. Elements that are sized but not stored read as
 * an empty text and NaN. Every refusal is checked through the description of the RuntimeError it
 * throws. Redim hands the column new storage, while a shared_ptr taken earlier from Store keeps
 * the old one.
 */
#include "column.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "error.h"

using namespace tv;

namespace {

// The description a call fails with, or "" when it does not fail.
template <typename F>
std::string FailureOf(F&& call) {
    // Only RuntimeError is caught, so any other exception still escapes and fails the test. The
    // empty string stands for a call that did not throw.
    try {
        call();
    } catch (const RuntimeError& e) {
        return e.Description();
    }
    return {};
}

// The texts 1..Filled() of a column, joined by '|'.
std::string Texts(const TextColumn& c) {
    std::string s;
    // A '|' goes before every element except the first. An empty text therefore shows as two bars
    // side by side, as in "12.5||abc".
    for (int64_t i = 1; i <= c.Filled(); ++i) (s += i > 1 ? "|" : "") += c.Text(i);
    return s;
}

}  // namespace

TEST(TextColumnTest, AnUnsizedColumnHasNoElements) {
    const TextColumn c;
    EXPECT_FALSE(c.Sized());
    EXPECT_EQ(c.LBound(), 1);
    EXPECT_EQ(c.UBound(), 0);
    EXPECT_EQ(c.Filled(), 0);
    EXPECT_EQ(c.Values(), nullptr);
    EXPECT_EQ(c.Store(), nullptr);
    // Index 1 is already out of range, because an unsized column has UBound 0, which is below
    // LBound 1.
    EXPECT_EQ(FailureOf([&] { c.Text(1); }), "Subscript out of range");
    EXPECT_EQ(FailureOf([&] { c.Value(1); }), "Subscript out of range");
}

TEST(TextColumnTest, AppendedTextsReadBackInOrderAndTheRestReadEmpty) {
    TextColumn c;
    c.Redim(5);
    c.Append("12.5");
    c.Append("");  // an empty text is an element of its own
    c.Append("abc", 7.0f);
    EXPECT_EQ(c.UBound(), 5);
    EXPECT_EQ(c.Filled(), 3);
    EXPECT_EQ(Texts(c), "12.5||abc");
    EXPECT_EQ(c.Value(1), 12.5f);
    // The empty second text holds no number, so its value is NaN.
    EXPECT_TRUE(std::isnan(c.Value(2)));
    EXPECT_EQ(c.Value(3), 7.0f);  // the value given wins over the text's
    EXPECT_EQ(c.Values()[2], 7.0f);
    // Elements 4 and 5 lie within UBound 5 but were never appended. They read as empty rather than
    // failing.
    for (int64_t i : {4, 5}) {
        EXPECT_EQ(c.Text(i), "") << i;
        EXPECT_TRUE(std::isnan(c.Value(i))) << i;
    }
    // Index 0 and index -1 are below LBound 1, and index 6 is above UBound 5.
    for (int64_t i : {int64_t{0}, int64_t{-1}, int64_t{6}}) {
        EXPECT_EQ(FailureOf([&] { c.Text(i); }), "Subscript out of range") << i;
        EXPECT_EQ(FailureOf([&] { c.Value(i); }), "Subscript out of range") << i;
    }
}

TEST(TextColumnTest, TheValueIsTheNumberAtTheStartOfTheText) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each case pairs a text with the value expected from its leading number. Spaces or tabs may
    // come first, then one sign, then digits. The number ends at the first character that cannot
    // continue it, so "2,5" gives 2. A text with no digits right after its sign gives NaN, as "-
    // 1" and "++1" do.
    const struct {
        const char* text;
        float value;
    } cases[] = {
        {"42", 42.0f}, {"-3.25", -3.25f}, {"  7", 7.0f}, {"\t+4e2", 400.0f}, {"1.5 bar", 1.5f},
        {"2,5", 2.0f}, {".5", 0.5f},      {"", nan},     {"abc", nan},       {"+", nan},
        {"   ", nan},  {"- 1", nan},      {"x1", nan},   {"++1", nan},
    };
    TextColumn c;
    c.Redim(static_cast<int64_t>(std::size(cases)));
    for (const auto& k : cases) c.Append(k.text);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const float v = c.Value(static_cast<int64_t>(i) + 1);
        if (std::isnan(cases[i].value))
            EXPECT_TRUE(std::isnan(v)) << '"' << cases[i].text << "\" gave " << v;
        else
            EXPECT_EQ(v, cases[i].value) << '"' << cases[i].text << '"';
        // The text is kept exactly as given, leading blanks included, whatever value was read from
        // it.
        EXPECT_EQ(c.Text(static_cast<int64_t>(i) + 1), cases[i].text);
    }
}

TEST(TextColumnTest, BlocksAppendAfterTheStoredElements) {
    TextColumn c;
    c.Redim(6);
    c.Append("a");
    TextBlock b;
    b.Add("10");
    b.Add("");
    b.Add("xyz", 3.0f);
    c.AppendBlock(b);
    const char raw[] = "pq";
    // The ends are cumulative offsets into raw. Element 1 is raw[0..1), which is "p", and element
    // 2 is raw[1..2), which is "q".
    const uint32_t ends[] = {1, 2};
    const float values[] = {8.0f, 9.0f};
    c.AppendRaw(raw, ends, values, 2);
    c.AppendRaw(raw, ends, values, 0);  // nothing to add is no change
    // The 6 stored elements are "a", then three from the block, then two raw ones.
    EXPECT_EQ(c.Filled(), 6);
    EXPECT_EQ(Texts(c), "a|10||xyz|p|q");
    EXPECT_EQ(c.Value(2), 10.0f);
    EXPECT_TRUE(std::isnan(c.Value(3)));
    EXPECT_EQ(c.Value(4), 3.0f);
    // The value 9 comes from the values array, not from the text "q".
    EXPECT_EQ(c.Value(6), 9.0f);
}

TEST(TextColumnTest, AnAppendPastTheLastElementFailsAndKeepsWhatIsStored) {
    TextColumn c;
    c.Redim(2);
    c.Append("1");
    TextBlock two;
    two.Add("2");
    two.Add("3");
    // The block needs slots 2 and 3 but UBound is 2. None of it is stored, which is why "2" can
    // still take slot 2 afterwards.
    EXPECT_EQ(FailureOf([&] { c.AppendBlock(two); }), "Subscript out of range");
    c.Append("2");
    EXPECT_EQ(FailureOf([&] { c.Append("3"); }), "Subscript out of range");
    EXPECT_EQ(FailureOf([&] { c.Append("3", 3.0f); }), "Subscript out of range");
    EXPECT_EQ(c.Filled(), 2);
    EXPECT_EQ(Texts(c), "1|2");
}

// The span is 2^32 bytes, one byte more than a uint32_t end offset can reach. The pages are mapped
// read-only with no reserve and are never touched.
TEST(TextColumnTest, TextsBeyondTheReachOfTheOffsetsAreRefusedUnread) {
    // Room the size of the whole offset range, mapped but never touched: a text that reached
    // past it would be copied (and fail the test by its size) if the refusal were missing.
    const size_t span = size_t{std::numeric_limits<uint32_t>::max()} + 1;
    void* room =
        ::mmap(nullptr, span, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED) GTEST_SKIP() << "no address space for the long text";
    const char* bytes = static_cast<const char*>(room);
    TextColumn c;
    c.Redim(3);
    EXPECT_EQ(FailureOf([&] { c.Append(std::string_view(bytes, span), 0.0f); }), "Out of memory");
    c.Append("x");
    // One element whose end offset is the largest uint32_t value.
    const uint32_t ends[] = {std::numeric_limits<uint32_t>::max()};
    const float values[] = {0.0f};
    EXPECT_EQ(FailureOf([&] { c.AppendRaw(bytes, ends, values, 1); }), "Out of memory");
    ::munmap(room, span);
    // Neither refused append stored anything, and the column still takes new elements afterwards.
    EXPECT_EQ(c.Filled(), 1);
    EXPECT_EQ(Texts(c), "x");
    c.Append("y");
    EXPECT_EQ(Texts(c), "x|y");
}

TEST(TextColumnTest, RedimMakesNewEmptyStorageAndLeavesTheOldToItsHolders) {
    TextColumn c;
    c.Redim(2);
    c.Append("old");
    const std::shared_ptr<const TextStore> shown = c.Store();
    c.Redim(4);
    EXPECT_TRUE(c.Sized());
    EXPECT_EQ(c.UBound(), 4);
    EXPECT_EQ(c.Filled(), 0);
    EXPECT_EQ(c.Text(1), "");
    // Redim gives new storage instead of clearing the old one, so the shared_ptr taken above still
    // points at "old".
    EXPECT_NE(c.Store(), shown);
    c.Append("new");
    EXPECT_EQ(Texts(c), "new");
    // The storage handed out before still holds its own text.
    ASSERT_EQ(shown->filled, 1);
    // ends[1] is the end offset of element 1 in the old buffer, here 3.
    EXPECT_EQ(std::string_view(shown->buffer.data(), shown->ends[1]), "old");
}

// A size below one throws before anything changes. An unsized column stays unsized, and a sized
// one keeps its storage, its bound and its texts.
TEST(TextColumnTest, RedimBelowOneIsRefusedBeforeAnythingChanges) {
    TextColumn c;
    for (int64_t n : {int64_t{0}, int64_t{-5}})
        EXPECT_EQ(FailureOf([&] { c.Redim(n); }), "Subscript out of range") << n;
    EXPECT_FALSE(c.Sized());
    c.Redim(3);
    c.Append("kept");
    const auto before = c.Store();
    EXPECT_EQ(FailureOf([&] { c.Redim(0); }), "Subscript out of range");
    EXPECT_EQ(c.Store(), before);
    EXPECT_EQ(c.UBound(), 3);
    EXPECT_EQ(Texts(c), "kept");
}
