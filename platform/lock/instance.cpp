#include "instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <string>

namespace tv {
namespace {

QString& LockFolder() {
    static QString folder;
    return folder;
}

// A descriptor closed when it goes out of scope.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~Fd() { reset(); }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

  private:
    int fd_;
};

// Only a real folder of this user that no one else may enter holds the locks: anyone who
// could write into it could plant a lock or hold one for ever.
bool IsOwnPrivateFolder(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 07777) == 0700;
}

// The folder opened without following a link at its end, or -1 when it is not one of ours.
Fd OpenOwnFolder(const QString& path, bool make) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) return Fd();
    const QByteArray name = QFile::encodeName(path);
    bool made = false;
    if (make && ::mkdir(name.constData(), 0700) == 0) made = true;
    Fd fd(::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.ok()) return Fd();
    if (made) ::fchmod(fd.get(), 0700);  // whatever the umask took away
    if (!IsOwnPrivateFolder(fd.get())) return Fd();
    return fd;
}

struct Folder {
    QString path;
    Fd fd;
};

Folder ChooseFolder() {
    if (!LockFolder().isEmpty()) return {LockFolder(), OpenOwnFolder(LockFolder(), false)};
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (Fd fd = OpenOwnFolder(runtime, false); fd.ok()) return {runtime, std::move(fd)};
    const QString own =
        QDir(QDir::tempPath()).filePath(QStringLiteral("tvlocks-%1").arg(::geteuid()));
    return {own, OpenOwnFolder(own, true)};
}

QString LockName(const QString& name) {
    return name + QStringLiteral(".instance.lock");
}

// The lock file as this user made it: a regular file of ours. A name that cannot be opened,
// a link, or anything else in its place was left by someone else (the super-user, say).
enum class Opened { Ours, Foreign, Failed };

Opened OpenLockFile(int folder, const char* name, int extra_flags, Fd* out) {
    Fd fd(::openat(folder, name,
                   O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | extra_flags,
                   0600));
    if (!fd.ok()) {
        return errno == EACCES || errno == EPERM || errno == ELOOP || errno == ENXIO
                   ? Opened::Foreign
                   : Opened::Failed;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return Opened::Failed;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return Opened::Foreign;
    *out = std::move(fd);
    return Opened::Ours;
}

// Someone else's lock file is replaced by one of ours. The folder's own lock keeps two copies
// from each removing the other's new file.
Fd ReplaceForeignLockFile(int folder, const char* name) {
    if (::flock(folder, LOCK_EX) != 0) return Fd();
    Fd fd;
    Opened opened = OpenLockFile(folder, name, 0, &fd);
    if (opened == Opened::Foreign && ::unlinkat(folder, name, 0) == 0) {
        opened = OpenLockFile(folder, name, O_EXCL, &fd);
    }
    ::flock(folder, LOCK_UN);
    return opened == Opened::Ours ? std::move(fd) : Fd();
}

// The lock this process holds, for its whole life. A child forked from it is another process
// that shares the lock without holding it.
struct Held {
    QString path;
    pid_t pid = 0;
    Fd fd;
};

Held& HeldLock() {
    static Held held;
    return held;
}

}  // namespace

void SetInstanceLockFolder(const QString& folder) {
    LockFolder() = folder;
}

QString InstanceLockFolder() {
    const Folder folder = ChooseFolder();
    return folder.fd.ok() ? folder.path : QString();
}

QString InstanceLockFile(const QString& name) {
    const QString folder = InstanceLockFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(LockName(name));
}

InstanceLock TakeInstanceLock(const QString& name) {
    const Folder folder = ChooseFolder();
    if (!folder.fd.ok()) return InstanceLock::Unavailable;
    const QString path = QDir(folder.path).filePath(LockName(name));
    Held& held = HeldLock();
    if (held.fd.ok() && held.path == path && held.pid == ::getpid()) return InstanceLock::Taken;
    const QByteArray file = QFile::encodeName(LockName(name));
    Fd fd;
    const Opened opened = OpenLockFile(folder.fd.get(), file.constData(), 0, &fd);
    if (opened == Opened::Foreign) fd = ReplaceForeignLockFile(folder.fd.get(), file.constData());
    if (!fd.ok()) return InstanceLock::Unavailable;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        return errno == EWOULDBLOCK ? InstanceLock::HeldByAnother : InstanceLock::Unavailable;
    }
    // The process number, for a person who looks; the lock itself is the kernel's.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd.get(), 0) == 0) {
        [[maybe_unused]] const ssize_t ignored = ::pwrite(fd.get(), pid.data(), pid.size(), 0);
    }
    held.fd = std::move(fd);  // a lock of another folder held before is let go
    held.path = path;
    held.pid = ::getpid();
    return InstanceLock::Taken;
}

bool PrevInstance(const QString& name) {
    return TakeInstanceLock(name) == InstanceLock::HeldByAnother;
}

}  // namespace tv
