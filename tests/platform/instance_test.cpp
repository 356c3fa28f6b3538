// The single-instance lock: a folder of the user's own, locks of ended processes and of other
// users taken over, copies started together.
#include "instance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <vector>

#include "forked_copy.h"

using namespace tv;
using tv::test::ForkedCopy;
using tv::test::StartGate;

namespace {

// Owner that GiveAway assigns; changing ownership needs privilege, so cases that need it are
// skipped when it fails.
constexpr uid_t kSomeoneElse = 65534;

// An environment variable set for the life of a test, then as it was.
class EnvSetting {
  public:
    // The previous value is saved before it is overwritten, or recorded as absent when the
    // variable is unset, and the destructor puts that back.
    EnvSetting(const char* name, const std::optional<QByteArray>& value) : name_(name) {
        if (const char* old = ::getenv(name)) old_ = QByteArray(old);
        Put(value);
    }
    ~EnvSetting() { Put(old_); }

  private:
    // An absent value unsets the variable; otherwise setenv overwrites any existing value.
    void Put(const std::optional<QByteArray>& value) {
        if (value) {
            ::setenv(name_, value->constData(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    const char* name_;
    std::optional<QByteArray> old_;
};

// Converts a path to the file-system encoding that the POSIX calls below take.
QByteArray Bytes(const QString& path) {
    return QFile::encodeName(path);
}

// mkdir's mode is masked by the umask, so chmod sets the exact bits afterwards; 0777 survives only
// this way.
bool MakeFolder(const QString& path, mode_t mode) {
    return ::mkdir(Bytes(path).constData(), 0700) == 0 &&
           ::chmod(Bytes(path).constData(), mode) == 0;
}

// lchown changes a link itself and not its target; it fails without privilege.
bool GiveAway(const QString& path) {
    return ::lchown(Bytes(path).constData(), kSomeoneElse, kSomeoneElse) == 0;
}

// lstat does not follow links. A failed call leaves the zero-filled struct, which is neither a
// directory nor a regular file.
struct stat StatOf(const QString& path) {
    struct stat st {};
    ::lstat(Bytes(path).constData(), &st);
    return st;
}

// The lock of another process of this user.
int AskFromAnotherCopy() {
    // The result is returned as int, the same form the tests compare ForkedCopy answers against.
    return static_cast<int>(TakeInstanceLock("Tarvello"));
}

class InstanceLockTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    // Clears any folder set by a test, so the next test starts from the environment again.
    void TearDown() override { SetInstanceLockFolder(QString()); }
    QString Path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
};

TEST_F(InstanceLockTest, TheLockLivesInAFolderOfTheUsersOwn) {
    const QString tmp = Path("tmp");
    ASSERT_TRUE(MakeFolder(tmp, 0777));
    // The fallback is a folder named after the effective user ID inside TMPDIR.
    const QString fallback = tmp + QStringLiteral("/tvlocks-%1").arg(::geteuid());
    ASSERT_TRUE(MakeFolder(Path("run"), 0700));
    ASSERT_TRUE(MakeFolder(Path("open"), 0755));
    ASSERT_TRUE(MakeFolder(Path("theirs"), 0700));
    // Whether the give-away worked decides which cases can run.
    const bool gave = GiveAway(Path("theirs"));
    ASSERT_TRUE(QFile::link(Path("run"), Path("link")));
    // TMPDIR points into the test's folder, so the fallback is created there.
    EnvSetting temp("TMPDIR", Bytes(tmp));

    struct Case {
        const char* name;
        std::optional<QString> runtime;  // XDG_RUNTIME_DIR
        QString folder;                  // set by the program, else ""
        QString used;                    // "" = none
        bool needs_other_owner;
    };
    // A runtime folder is used only if it is absolute, not a link, owned by this user and closed
    // to others; otherwise the fallback is used. A folder set by the program is used or refused
    // outright, with no fallback.
    const std::vector<Case> cases = {
        {"the runtime folder", Path("run"), {}, Path("run"), false},
        {"no runtime folder", std::nullopt, {}, fallback, false},
        {"a runtime folder others may enter", Path("open"), {}, fallback, false},
        {"a runtime folder of someone else", Path("theirs"), {}, fallback, true},
        {"a runtime folder behind a link", Path("link"), {}, fallback, false},
        {"a relative runtime folder", QStringLiteral("run"), {}, fallback, false},
        {"a runtime folder that is missing", Path("gone"), {}, fallback, false},
        {"a folder set", Path("open"), Path("run"), Path("run"), false},
        {"a folder set that others may enter", Path("run"), Path("open"), {}, false},
        {"a folder set of someone else", Path("run"), Path("theirs"), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needs_other_owner && !gave) continue;  // this process cannot give a folder away
        EnvSetting runtime("XDG_RUNTIME_DIR",
                           c.runtime ? std::optional<QByteArray>(Bytes(*c.runtime)) : std::nullopt);
        SetInstanceLockFolder(c.folder);
        // An empty expected path means no lock file, and TakeInstanceLock must then report
        // Unavailable.
        const QString expected =
            c.used.isEmpty() ? QString() : c.used + QStringLiteral("/Tarvello.instance.lock");
        EXPECT_EQ(InstanceLockFile("Tarvello").toStdString(), expected.toStdString());
        EXPECT_EQ(TakeInstanceLock("Tarvello") == InstanceLock::Unavailable, c.used.isEmpty());
        if (c.used == fallback) {
            const struct stat st = StatOf(fallback);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            // Masking with 07777 also covers the setuid, setgid and sticky bits, so only exactly
            // 0700 passes.
            EXPECT_EQ(st.st_mode & 07777, 0700u);
        }
        // A refused folder is left as it was.
        for (const char* refused : {"open", "theirs"})
            EXPECT_FALSE(QFile::exists(Path(refused) + "/Tarvello.instance.lock")) << refused;
    }
}

TEST_F(InstanceLockTest, AFolderInTheTemporaryFolderThatIsNotOursIsNotUsed) {
    const QString tmp = Path("tmp");
    ASSERT_TRUE(MakeFolder(tmp, 0777));
    const QString own = tmp + QStringLiteral("/tvlocks-%1").arg(::geteuid());
    EnvSetting temp("TMPDIR", Bytes(tmp));
    EnvSetting runtime("XDG_RUNTIME_DIR", std::nullopt);
    ASSERT_TRUE(MakeFolder(Path("elsewhere"), 0700));

    struct Case {
        const char* name;
        std::function<bool()> plant;  // what someone put in the folder's place
    };
    const std::vector<Case> cases = {
        {"a folder others may write", [&] { return MakeFolder(own, 0777); }},
        {"a folder of someone else", [&] { return MakeFolder(own, 0700) && GiveAway(own); }},
        {"a link to a folder", [&] { return QFile::link(Path("elsewhere"), own); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case planted, whether a file, a link or a folder.
        QFile::remove(own);
        QDir(own).removeRecursively();
        if (!c.plant()) continue;  // this process cannot give a folder away
        // Anything planted at the fallback's place makes the whole lookup fail instead of moving
        // elsewhere.
        EXPECT_TRUE(InstanceLockFile("Tarvello").isEmpty());
        EXPECT_FALSE(PrevInstance("Tarvello")) << "without a lock of its own the program runs";
        EXPECT_FALSE(QFile::exists(own + "/Tarvello.instance.lock"));
        // The link's target receives no lock file either.
        EXPECT_FALSE(QFile::exists(Path("elsewhere/Tarvello.instance.lock")));
    }
}

TEST_F(InstanceLockTest, ALockThatNoRunningCopyOfTheUserHoldsIsTakenOver) {
    struct Case {
        const char* name;
        // What is left at the lock's place; true when it could be made.
        std::function<bool(const QString& lock, std::optional<ForkedCopy>& holder)> leave;
    };
    const std::vector<Case> cases = {
        {"nothing", [](const QString&, auto&) { return true; }},
        {"the lock of a copy that ended",
         [](const QString&, std::optional<ForkedCopy>& holder) {
             // The forked copy takes the lock in its own folder and then ends, leaving its lock
             // file behind.
             holder.emplace(AskFromAnotherCopy);
             const bool took = holder->Answer() == static_cast<int>(InstanceLock::Taken);
             holder->End();
             return took;
         }},
        {"a lock naming a process that is gone",
         [](const QString& lock, auto&) {
             QFile f(lock);
             // The file names a process number that the case expects no running process to have.
             return f.open(QIODevice::WriteOnly) && f.write("999999999\nTarvello\n") > 0;
         }},
        {"the lock of another user's running copy",
         [](const QString& lock, std::optional<ForkedCopy>& holder) {
             holder.emplace(AskFromAnotherCopy);
             // The holder keeps running until the end of the round; the lock is then given away,
             // so it looks like another user's lock.
             return holder->Answer() == static_cast<int>(InstanceLock::Taken) && GiveAway(lock);
         }},
        {"a link to a file elsewhere",
         [this](const QString& lock, auto&) {
             QFile f(Path("target"));
             // After the takeover the target must still read "kept", which is checked after the
             // loop.
             return f.open(QIODevice::WriteOnly) && f.write("kept") == 4 &&
                    QFile::link(Path("target"), lock);
         }},
        {"a pipe",
         [](const QString& lock, auto&) { return ::mkfifo(Bytes(lock).constData(), 0600) == 0; }},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own numbered folder, so nothing left by one case affects the next.
        const QString folder = Path(QString::number(++round));
        ASSERT_TRUE(MakeFolder(folder, 0700));
        SetInstanceLockFolder(folder);
        const QString lock = folder + "/Tarvello.instance.lock";
        std::optional<ForkedCopy> holder;
        if (!c.leave(lock, holder)) continue;  // this process cannot give a file away
        EXPECT_EQ(TakeInstanceLock("Tarvello"), InstanceLock::Taken);
        // lstat would show a link that was left in place, so S_ISREG also proves the link was
        // replaced.
        const struct stat st = StatOf(lock);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_uid, ::geteuid());
        // Now this process holds it: a copy started after it is refused.
        ForkedCopy later(AskFromAnotherCopy);
        EXPECT_EQ(later.Answer(), static_cast<int>(InstanceLock::HeldByAnother));
    }
    // Writing through the planted link would have changed this file.
    QFile target(Path("target"));
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), "kept");
}

TEST_F(InstanceLockTest, CopiesStartedTogetherLeaveExactlyOne) {
    ASSERT_TRUE(MakeFolder(Path("run"), 0700));
    EnvSetting runtime("XDG_RUNTIME_DIR", Bytes(Path("run")));
    // A lock left by a copy that ended, so that the copies also race to take it over.
    QFile left(Path("run/Tarvello.instance.lock"));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("999999999\n");
    left.close();
    // Several rounds give the race several chances to come out wrong.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        StartGate gate;
        std::vector<std::unique_ptr<ForkedCopy>> copies;
        for (int k = 0; k < 4; ++k)
            copies.push_back(std::make_unique<ForkedCopy>(AskFromAnotherCopy, &gate));
        // Opening the gate releases all four copies at the same moment.
        gate.Open();
        int taken = 0, refused = 0;
        for (auto& copy : copies) {
            const int answer = copy->Answer();
            // Each comparison adds 1 when true and 0 when false.
            taken += answer == static_cast<int>(InstanceLock::Taken);
            refused += answer == static_cast<int>(InstanceLock::HeldByAnother);
        }
        // Exactly one winner and three refusals together mean no copy got any other answer.
        EXPECT_EQ(taken, 1);
        EXPECT_EQ(refused, 3);
        // The copies are still alive in copies, so the winner still holds the lock.
        EXPECT_TRUE(PrevInstance("Tarvello")) << "a copy started later is refused";
        ASSERT_TRUE(left.open(QIODevice::ReadOnly));
        // Content different from the stale lock shows it was rewritten, not kept as it was.
        EXPECT_NE(left.readAll(), "999999999\n") << "the lock left behind is taken over";
        left.close();
    }
}

}  // namespace
