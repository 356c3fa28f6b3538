#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "bigalloc.h"
#include "datetime.h"
#include "error.h"
#include "regularfile.h"

using namespace tv;

TEST(RegularFileTest, ATerminalInPlaceOfTheFileNeverBecomesTheControllingOne) {
    // A name that was a file when it was looked at and is a terminal when it is opened: the
    // open refuses it, and a process without a controlling terminal does not get one.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) GTEST_SKIP() << "no pseudo-terminals here";
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    char name[128];
    ASSERT_EQ(::ptsname_r(master, name, sizeof name), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A session of its own has no controlling terminal until it opens one.
        if (::setsid() < 0) ::_exit(2);
        int error = 0;
        if (OpenAndCheckRegularFile(name, O_RDONLY, &error) >= 0 || error != kNotRegularFile)
            ::_exit(3);
        ::_exit(::open("/dev/tty", O_RDONLY) >= 0 ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(master);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: it became the controlling terminal";
}

TEST(BigAllocTest, BlocksMadeTogetherAreZeroWritableAndMayGoBeforeTheirPagesCome) {
    // Blocks of a group are filled in later, on the workers: one freed before that, one
    // written before that, and the rest must all read as fresh memory.
    constexpr size_t kBytes = size_t{9} << 20;
    std::vector<BigVector<uint32_t>> kept;
    {
        BigFillGroup together;
        for (int i = 0; i < 4; ++i) kept.emplace_back().reserve(kBytes / sizeof(uint32_t));
        {
            BigVector<uint32_t> gone;
            gone.reserve(kBytes / sizeof(uint32_t));
        }
        kept[1].resize(kBytes / sizeof(uint32_t));
        for (size_t i = 0; i < kept[1].size(); i += 997) kept[1][i] = static_cast<uint32_t>(i);
        BigFillGroup::FillNow();
        kept.pop_back();  // freed while its pages may still be coming
    }
    for (size_t b = 0; b < kept.size(); ++b) {
        kept[b].resize(kBytes / sizeof(uint32_t));
        for (size_t i = 0; i < kept[b].size(); i += 997)
            ASSERT_EQ(kept[b][i], b == 1 ? i : 0u) << b << " " << i;
    }
}

TEST(DateTimeTest, DateBuildingRollsOverMonthAndDay) {
    struct Case {
        int y, m, d;
        int ey, em, ed;
    } cases[] = {
        {2024, 13, 1, 2025, 1, 1},    // month 13 is January of the next year
        {2024, 0, 15, 2023, 12, 15},  // month 0 is December of the year before
        {2024, 3, 0, 2024, 2, 29},    // day 0 is the last day of the month before
        {2023, 2, 29, 2023, 3, 1},    // no 29 February in 2023
        {2024, 1, 32, 2024, 2, 1},   {2024, 8, 5, 2024, 8, 5},
    };
    for (const Case& c : cases) {
        const CivilTime t = ToCivil(MakeDateTime(c.y, c.m, c.d, 0, 0, 0));
        EXPECT_EQ(t.year, c.ey) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(t.month, c.em) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(t.day, c.ed) << c.y << "-" << c.m << "-" << c.d;
    }
    EXPECT_EQ(MakeDateTime(1899, 12, 30, 0, 0, 0), 0);
    EXPECT_EQ(MakeDateTime(1900, 1, 1, 1, 0, 5), 2 * 86400 + 3605);
    EXPECT_THROW(MakeDateTime(10000, 1, 1, 0, 0, 0), RuntimeError);
}

TEST(DateTimeTest, QDateTimeRoundTripAndElapsedText) {
    const DateTime t = MakeDateTime(2025, 1, 2, 3, 4, 5);
    EXPECT_EQ(ToQDateTime(t).toString("yyyy-MM-dd hh:mm:ss"), "2025-01-02 03:04:05");
    EXPECT_EQ(FromQDateTime(ToQDateTime(t)), t);
    EXPECT_EQ(ElapsedText(26 * 3600 + 5 * 60), "26:05:00");
    EXPECT_EQ(ElapsedText(59), "00:00:59");
}
