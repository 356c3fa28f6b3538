// The single-instance rule's process count over a /proc tree.
#include "process_list.h"

#include <gtest/gtest.h>

#include "forked_copy.h"
#include "instance.h"
#include "split_fixture.h"

namespace ostrand::test {
namespace {

// CountProcessesNamed looks at each numeric entry of the given tree and compares the last part of
// its exe link with the name, case and suffix included; once the count passes the third argument,
// the limit, it stops.
TEST(SplitterProcessList, CountsProcessesOfTheExactName) {
    ScratchDir proc;
    auto process = [&](const std::string& pid, const std::string& exe) {
        fs::create_directory(proc / pid);
        fs::create_symlink(exe, proc / pid + "/exe");
    };
    process("10", "/opt/qul/Ostrand");
    process("11", "/home/u/bin/Ostrand (deleted)");  // replaced while running: still a copy
    process("12", "/usr/bin/ostrand");               // another name: case counts
    process("13", "/usr/bin/Ostrand.sh");
    process("self", "/opt/qul/Ostrand");  // not a process number
    fs::create_directory(proc / "14");    // ended or refused: no exe to read
    // Only 10 and 11 count: 11's link carries the ' (deleted)' mark, 12 differs in case, 13 by its
    // suffix, 'self' is no number and 14 has no link.
    EXPECT_EQ(CountProcessesNamed(proc.path(), "Ostrand", 10), 2);
    EXPECT_EQ(CountProcessesNamed(proc.path(), "Ostrand", 0), 1) << "stops once past the limit";
    EXPECT_EQ(CountProcessesNamed(proc.path(), "Tarvello", 10), 0);
    // A tree that does not exist counts as no process rather than failing.
    EXPECT_EQ(CountProcessesNamed(proc / "missing", "Ostrand", 10), 0);
}

TEST(SplitterProcessList, FindsThisProgramInTheSystemList) {
    // The real /proc: the name read for 'self' is this test binary's, so at least one process of
    // that name must be listed.
    const std::string own = ExecutableName("/proc", "self");
    ASSERT_FALSE(own.empty());
    EXPECT_GE(CountProcessesNamed("/proc", own, 1000), 1);
}

// Two forked copies are held at one gate and released together, so their exe_running checks race;
// with the lock folder moved to a scratch folder, other runs on the machine take no part.
TEST(SplitterProcessList, OfCopiesStartedTogetherExactlyOneRuns) {
    ScratchDir locks;
    tv::SetInstanceLockFolder(QString::fromStdString(locks.path()));
    auto start_up = [] { return exe_running() ? 1 : 0; };
    tv::test::StartGate gate;
    tv::test::ForkedCopy first(start_up, &gate), second(start_up, &gate);
    gate.Open();
    // Each Answer is 1 for a copy that was refused, so the sum counts refusals.
    const int refused = first.Answer() + second.Answer();
    EXPECT_EQ(refused, 1) << "one copy runs, the other is refused";
    EXPECT_TRUE(exe_running()) << "a copy started later is refused";
    tv::SetInstanceLockFolder(QString());
}

}  // namespace
}  // namespace ostrand::test
