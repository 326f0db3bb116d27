// Saving bytes: a good file is never replaced by a partial one, devices and
// FIFOs are written in place, and every failure has its message.
#include "Bytes.h"
#include "Error.h"
#include "OtherUser.h"
#include "QtPrinters.h"
#include "SaveToFile.h"
#include "ScopedFileSizeLimit.h"
#include "TempFolder.h"
#include "TMemoryStream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <future>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;

QByteArray native(const QString& path) { return QFile::encodeName(path); }

QString cannotCreate(const QString& path) { return QStringLiteral("Cannot create file %1").arg(path); }
const QString WriteError = QStringLiteral("Stream write error");

// The message of the Exception that saving threw; empty when it did not.
QString save(const QString& path, const Bytes& bytes)
{
    try {
        SaveBytesToFile(path.toStdString(), bytes);
    } catch (const Error& error) {
        return error.Message().empty() ? QStringLiteral("(empty message)") : QString::fromStdString(error.Message());
    }
    return QString();
}

// Saves on a worker; should saving hang (a FIFO waiting for a reader), the
// test fails and `release` lets it end.
QString saveWithoutHanging(const QString& path, const Bytes& bytes, const std::function<void()>& release)
{
    auto saving = std::async(std::launch::async, [&] { return save(path, bytes); });
    if (saving.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "saving to " << path.toStdString() << " blocks";
        release();
    }
    return saving.get();
}

mode_t fileType(const QString& path)
{
    struct stat info {};
    if (::lstat(native(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & S_IFMT;
}

QStringList entriesOf(const QString& folderPath)
{
    return QDir(folderPath).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                                      QDir::Name);
}

// ------------------------------------------------------------ the table

// What the target is after the save.
enum class After { NewBytes, OldBytes, Missing, Folder, CharDevice, Fifo };

// Checks that `path` is in the state `after`; `expected` are the bytes of a
// regular file.
void expectState(const QString& path, After after, const Bytes& expected)
{
    switch (after) {
    case After::NewBytes:
    case After::OldBytes: {
        ASSERT_EQ(fileType(path), mode_t(S_IFREG)) << "no regular file at " << path.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray got = file.readAll();
        ASSERT_EQ(std::size_t(got.size()), expected.size())
            << (after == After::NewBytes ? "not the new bytes" : "the old file was changed");
        EXPECT_TRUE(Bytes(got.begin(), got.end()) == expected)
            << (after == After::NewBytes ? "not the new bytes" : "the old file was changed");
        break;
    }
    case After::Missing: EXPECT_EQ(fileType(path), mode_t(0)) << "something was created"; break;
    case After::Folder:
        EXPECT_EQ(fileType(path), mode_t(S_IFDIR));
        EXPECT_EQ(entriesOf(path), QStringList{QStringLiteral("inner")}) << "the folder lost its content";
        break;
    case After::CharDevice: EXPECT_EQ(fileType(path), mode_t(S_IFCHR)); break;
    case After::Fifo: EXPECT_EQ(fileType(path), mode_t(S_IFIFO)); break;
    }
}

struct Target {
    QString path;
    After after = After::NewBytes;
    Bytes old;           // its bytes before
    QString skip;        // why the row cannot run here
};

struct SaveCase {
    const char* name;
    std::function<Target(const TempFolder&)> prepare;
    Bytes data;
    enum { Saved, CannotCreate, WriteFails } outcome;
};

void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }

const Bytes Old = hexBytes("1B 4C 75 61 51 00 01 04 08 04 08 00 DE AD BE EF 00 11 22 33");
const Bytes New = hexBytes("1B 4C 75 61 51 00 AA BB");

Target newName(const TempFolder& folder, const char* name)
{
    return {folder.path(QString::fromUtf8(name)), After::NewBytes, {}, {}};
}

Target existing(const TempFolder& folder, const Bytes& old, After after = After::NewBytes)
{
    return {folder.write(QStringLiteral("target.lub"), old), after, old, {}};
}

// A name as long as the system allows beside one a byte shorter.
QString longName(std::size_t bytes)
{
    return QString(int(bytes - 4), QLatin1Char('n')) + QStringLiteral(".lub");
}

Target existingNamed(const TempFolder& folder, const QString& name, const Bytes& old)
{
    return {folder.write(name, old), After::NewBytes, old, {}};
}

Target charDevice(const TempFolder& folder)
{
    // Acts like a full disk: every write fails with ENOSPC.
    const QString path = folder.path(QStringLiteral("full-like"));
    if (::mknod(native(path).constData(), S_IFCHR | 0600, makedev(1, 7)) != 0)
        return {path, After::CharDevice, {}, QStringLiteral("cannot make a device node here")};
    return {path, After::CharDevice, {}, {}};
}

Target fifoWithoutReader(const TempFolder& folder)
{
    const QString path = folder.path(QStringLiteral("pipe"));
    if (::mkfifo(native(path).constData(), 0600) != 0)
        return {path, After::Fifo, {}, QStringLiteral("cannot make a FIFO here")};
    return {path, After::Fifo, {}, {}};
}

const SaveCase SaveCases[] = {
    {"NewFile", [](const TempFolder& f) { return newName(f, "new.lub"); }, New, SaveCase::Saved},
    {"NewFileNonAsciiName", [](const TempFolder& f) { return newName(f, "\u00FCber \u6587\u4EF6.lub"); },
     New, SaveCase::Saved},
    {"ReplaceLongerFile", [](const TempFolder& f) { return existing(f, Old); }, New, SaveCase::Saved},
    {"ReplaceShorterFile", [](const TempFolder& f) { return existing(f, New); }, Old, SaveCase::Saved},
    {"ReplaceEmptyFile", [](const TempFolder& f) { return existing(f, {}); }, New, SaveCase::Saved},
    {"EmptyStreamNewFile", [](const TempFolder& f) { return newName(f, "empty.lub"); }, {}, SaveCase::Saved},
    {"EmptyStreamOverFile", [](const TempFolder& f) { return existing(f, Old); }, {}, SaveCase::Saved},
    {"LargeNewFile", [](const TempFolder& f) { return newName(f, "large.lub"); }, pattern(3 * MiB + 1),
     SaveCase::Saved},
    // The temporary file's name must not grow with the target's.
    {"NewFile254ByteName", [](const TempFolder& f) { return Target{f.path(longName(254)), After::NewBytes, {}, {}}; },
     New, SaveCase::Saved},
    {"Replace255ByteName", [](const TempFolder& f) { return existingNamed(f, longName(255), Old); }, New,
     SaveCase::Saved},
    {"MissingFolder",
     [](const TempFolder& f) { return Target{f.path(QStringLiteral("missing/new.lub")), After::Missing, {}, {}}; },
     New, SaveCase::CannotCreate},
    {"FileAsFolder",
     [](const TempFolder& f) {
         f.write(QStringLiteral("plain"), Old);
         return Target{f.path(QStringLiteral("plain/new.lub")), After::Missing, {}, {}};
     },
     New, SaveCase::CannotCreate},
    {"TargetIsFolder",
     [](const TempFolder& f) {
         const QString path = f.path(QStringLiteral("folder.lub"));
         QDir().mkdir(path);
         QFile inner(path + QStringLiteral("/inner"));
         (void)inner.open(QIODevice::WriteOnly);
         return Target{path, After::Folder, {}, {}};
     },
     New, SaveCase::CannotCreate},
    {"TargetIsFullDevice", charDevice, New, SaveCase::WriteFails},
    {"EmptyStreamToFullDevice", charDevice, {}, SaveCase::Saved},
    // Opened without blocking, a FIFO nobody reads cannot be opened at all.
    {"FifoWithoutReader", fifoWithoutReader, New, SaveCase::CannotCreate},
};

class SaveBytesCase : public testing::TestWithParam<SaveCase> {};

TEST_P(SaveBytesCase, Outcome)
{
    const SaveCase& c = GetParam();
    TempFolder folder;
    const Target target = c.prepare(folder);
    if (!target.skip.isEmpty())
        GTEST_SKIP() << target.skip.toStdString();
    const QString targetFolder = QFileInfo(target.path).absolutePath();
    const bool existed = fileType(target.path) != 0;
    const QStringList before = entriesOf(targetFolder);
    const QStringList rootBefore = folder.entries();

    const QString message = saveWithoutHanging(target.path, c.data, [&] {
        const int reader = ::open(native(target.path).constData(), O_RDONLY | O_NONBLOCK);
        if (reader >= 0)
            ::close(reader);
    });

    switch (c.outcome) {
    case SaveCase::Saved: EXPECT_EQ(message, QString()); break;
    case SaveCase::CannotCreate: EXPECT_EQ(message, cannotCreate(target.path)); break;
    case SaveCase::WriteFails: EXPECT_EQ(message, WriteError); break;
    }
    expectState(target.path, target.after, target.after == After::OldBytes ? target.old : c.data);

    // Nothing left behind: only the new file itself may have appeared.
    QStringList expected = before;
    if (!existed && target.after == After::NewBytes) {
        expected << QFileInfo(target.path).fileName();
        expected.sort();
    }
    EXPECT_EQ(entriesOf(targetFolder), expected) << "stray files beside the target";
    if (targetFolder != QFileInfo(folder.path(QStringLiteral("x"))).absolutePath()) {
        EXPECT_EQ(folder.entries(), rootBefore) << "stray files in the folder";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SaveBytesCase, testing::ValuesIn(SaveCases),
                         [](const testing::TestParamInfo<SaveCase>& info) { return info.param.name; });

// A link to a file: the file it points to gets the bytes, the link stays.
TEST(SaveBytesToFile, ThroughSymbolicLink)
{
    TempFolder folder;
    const QString file = folder.write(QStringLiteral("real.lub"), Old);
    const QString link = folder.path(QStringLiteral("link.lub"));
    ASSERT_TRUE(QFile::link(file, link));
    EXPECT_EQ(save(link, New), QString());
    EXPECT_EQ(fileType(link), mode_t(S_IFLNK));
    expectState(file, After::NewBytes, New);
    EXPECT_EQ(folder.entries(), (QStringList{QStringLiteral("link.lub"), QStringLiteral("real.lub")}));
}

// A link stays a link, live or dangling: the file it points to gets the
// bytes, and a dangling link's file is created where it points.
struct LinkCase {
    const char* name;
    const char* link;                          // in the folder
    std::vector<std::pair<const char*, const char*>> links; // name -> what it points to, made in order
    const char* file;                          // where the bytes must land
    bool fileExists;                           // an old file is there before
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

const LinkCase LinkCases[] = {
    {"LiveRelative", "link.lub", {{"link.lub", "real.lub"}}, "real.lub", true},
    {"DanglingRelative", "link.lub", {{"link.lub", "real.lub"}}, "real.lub", false},
    {"DanglingIntoSubfolder", "link.lub", {{"link.lub", "sub/real.lub"}}, "sub/real.lub", false},
    {"DanglingRelativeFromSubfolder", "sub/link.lub", {{"sub/link.lub", "../real.lub"}}, "real.lub", false},
    {"DanglingChain", "first.lub", {{"second.lub", "real.lub"}, {"first.lub", "second.lub"}}, "real.lub", false},
    {"DanglingAbsolute", "link.lub", {{"link.lub", "@real.lub"}}, "real.lub", false},
};

class SaveThroughLink : public testing::TestWithParam<LinkCase> {};

TEST_P(SaveThroughLink, WritesWhereTheLinkPoints)
{
    const LinkCase& c = GetParam();
    TempFolder folder;
    ASSERT_TRUE(QDir().mkdir(folder.path(QStringLiteral("sub"))));
    if (c.fileExists)
        folder.write(QString::fromUtf8(c.file), Old);
    for (const auto& [name, to] : c.links) {
        // "@name" points by the full path.
        const QByteArray pointsTo = to[0] == '@' ? native(folder.path(QString::fromUtf8(to + 1))) : QByteArray(to);
        ASSERT_EQ(::symlink(pointsTo.constData(), native(folder.path(QString::fromUtf8(name))).constData()), 0);
    }
    const QStringList linksBefore = [&] {
        QStringList names;
        for (const auto& link : c.links)
            names << QString::fromUtf8(link.first);
        return names;
    }();

    EXPECT_EQ(save(folder.path(QString::fromUtf8(c.link)), New), QString());

    for (const QString& name : linksBefore)
        EXPECT_EQ(fileType(folder.path(name)), mode_t(S_IFLNK)) << name.toStdString() << " is no longer a link";
    expectState(folder.path(QString::fromUtf8(c.file)), After::NewBytes, New);
    // Nothing else appeared: no temporary file in either folder.
    QStringList expected;
    for (const QString& name : linksBefore)
        if (!name.contains(QLatin1Char('/')))
            expected << name;
    if (!QString::fromUtf8(c.file).contains(QLatin1Char('/')))
        expected << QString::fromUtf8(c.file);
    expected << QStringLiteral("sub");
    expected.removeDuplicates();
    expected.sort();
    EXPECT_EQ(folder.entries(), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, SaveThroughLink, testing::ValuesIn(LinkCases),
                         [](const testing::TestParamInfo<LinkCase>& info) { return info.param.name; });

// Root saving another user's file gives it back to that user, group and mode
// as they were; not to root.
TEST(SaveBytesToFile, ReplacedFileKeepsItsOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    TempFolder folder;
    const QString path = folder.write(QStringLiteral("theirs.lub"), Old);
    ASSERT_EQ(::chown(native(path).constData(), other_user::Uid, other_user::Uid), 0);
    ASSERT_EQ(::chmod(native(path).constData(), 02640), 0); // set-group-id too: a change of owner would clear it
    EXPECT_EQ(save(path, New), QString());
    struct stat info {};
    ASSERT_EQ(::stat(native(path).constData(), &info), 0);
    EXPECT_EQ(info.st_uid, uid_t(other_user::Uid));
    EXPECT_EQ(info.st_gid, gid_t(other_user::Uid));
    EXPECT_EQ(info.st_mode & 07777, mode_t(02640));
    expectState(path, After::NewBytes, New);
}

// A replaced file keeps its permissions; a new one gets the usual ones, not
// those of a private temporary file.
TEST(SaveBytesToFile, Permissions)
{
    TempFolder folder;
    const QString kept = folder.write(QStringLiteral("kept.lub"), Old);
    ASSERT_EQ(::chmod(native(kept).constData(), 0640), 0);
    EXPECT_EQ(save(kept, New), QString());
    struct stat info {};
    ASSERT_EQ(::stat(native(kept).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode_t(0640));

    const mode_t mask = ::umask(022);
    const QString fresh = folder.path(QStringLiteral("fresh.lub"));
    const QString message = save(fresh, New);
    ::umask(mask);
    EXPECT_EQ(message, QString());
    ASSERT_EQ(::stat(native(fresh).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode_t(0644));
}

// ------------------------------------------------------------ FIFOs

// The reading end of a FIFO, opened before the save so that the save finds a
// reader; a thread collects what arrives until the writer closes, or gives up
// after `keep` bytes and closes its end.
class FifoReader {
public:
    FifoReader(const QString& path, std::size_t keep = SIZE_MAX)
        : fd_(::open(native(path).constData(), O_RDONLY | O_NONBLOCK)), keep_(keep)
    {
        if (fd_ >= 0)
            thread_ = std::thread([this] { collect(); });
    }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;
    ~FifoReader() { finish(); }

    [[nodiscard]] bool opened() const { return fd_ >= 0; }

    // Waits for the thread: call once the save returned.
    const Bytes& finish()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        return received_;
    }

private:
    void collect()
    {
        bool writerSeen = false;
        for (;;) {
            pollfd ready {fd_, POLLIN, 0};
            const int n = ::poll(&ready, 1, 20);
            if (n == 0) {
                if (stop_ && !writerSeen)
                    break; // the save never opened the FIFO
                continue;
            }
            std::uint8_t buffer[65536];
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got > 0) {
                writerSeen = true;
                received_.insert(received_.end(), buffer, buffer + got);
                if (received_.size() >= keep_)
                    break;
            } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                break; // the writer closed
            }
        }
        ::close(fd_);
    }

    int fd_;
    std::size_t keep_;
    std::atomic<bool> stop_ {false};
    Bytes received_;
    std::thread thread_;
};

TEST(SaveBytesToFile, FifoWithReaderGetsTheBytes)
{
    TempFolder folder;
    const QString fifo = folder.path(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(native(fifo).constData(), 0600), 0);
    // More than a pipe holds, so that the writer waits for the reader.
    const Bytes data = pattern(MiB + 5);
    FifoReader reader(fifo);
    ASSERT_TRUE(reader.opened());
    EXPECT_EQ(save(fifo, data), QString());
    const Bytes& received = reader.finish();
    ASSERT_EQ(received.size(), data.size());
    EXPECT_TRUE(received == data);
    EXPECT_EQ(fileType(fifo), mode_t(S_IFIFO)) << "the FIFO was replaced";
    EXPECT_EQ(folder.entries(), QStringList{QStringLiteral("pipe")});
}

// The reader goes away in the middle: a write error, not the end of the
// program by SIGPIPE.
TEST(SaveBytesToFile, FifoWhoseReaderLeaves)
{
    TempFolder folder;
    const QString fifo = folder.path(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(native(fifo).constData(), 0600), 0);
    const Bytes data = pattern(8 * MiB);
    FifoReader reader(fifo, 1);
    ASSERT_TRUE(reader.opened());
    EXPECT_EQ(save(fifo, data), WriteError);
    EXPECT_LT(reader.finish().size(), data.size());
    EXPECT_EQ(fileType(fifo), mode_t(S_IFIFO));
}

// A SIGPIPE that the program itself expects is left to it.
TEST(SaveBytesToFile, FifoReaderLeavingKeepsOwnSignalHandling)
{
    TempFolder folder;
    const QString fifo = folder.path(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(native(fifo).constData(), 0600), 0);

    static std::atomic<int> caught {0};
    struct sigaction mine {}, previous {};
    mine.sa_handler = [](int) { ++caught; };
    sigemptyset(&mine.sa_mask);
    ASSERT_EQ(::sigaction(SIGPIPE, &mine, &previous), 0);
    sigset_t maskBefore, maskAfter;
    pthread_sigmask(SIG_SETMASK, nullptr, &maskBefore);
    caught = 0;
    {
        FifoReader reader(fifo, 1);
        ASSERT_TRUE(reader.opened());
        EXPECT_EQ(save(fifo, pattern(8 * MiB)), WriteError);
    }
    pthread_sigmask(SIG_SETMASK, nullptr, &maskAfter);
    // Raised by hand after the save, the signal still reaches the handler.
    ::raise(SIGPIPE);
    ::sigaction(SIGPIPE, &previous, nullptr);
    EXPECT_EQ(sigismember(&maskAfter, SIGPIPE), sigismember(&maskBefore, SIGPIPE))
        << "the save left SIGPIPE blocked";
    EXPECT_GE(caught.load(), 1);
}

// ---------------------------------------------------- a file size limit

struct LimitCase {
    const char* name;
    std::size_t limit;
    std::size_t size;   // bytes saved
    bool existing;      // over an existing file, or a new name
    bool saved;
};

void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

const LimitCase LimitCases[] = {
    {"BelowSizeOverExisting", 4096, 10000, true, false},
    {"BelowSizeNewName", 4096, 10000, false, false},
    {"OneByteShortOverExisting", 10000, 10001, true, false},
    {"OneByteShortNewName", 10000, 10001, false, false},
    {"ExactlyTheSize", 10000, 10000, true, true},
    {"LargeBelowSize", MiB, 6 * MiB + 3, true, false},
    {"ZeroLimitEmptyStream", 0, 0, true, true},
    {"ZeroLimitOneByte", 0, 1, true, false},
};

class SaveUnderFileSizeLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(SaveUnderFileSizeLimit, ShortWriteIsAnError)
{
    const LimitCase& c = GetParam();
    TempFolder folder;
    const Bytes old = pattern(20000, 7); // beyond the limit: never rewritten
    const QString path = c.existing ? folder.write(QStringLiteral("target.lub"), old)
                                    : folder.path(QStringLiteral("target.lub"));
    const QStringList before = folder.entries();
    const Bytes data = pattern(c.size, 3);

    QString message;
    bool limited = false;
    {
        ScopedFileSizeLimit limit(c.limit);
        limited = limit.ok();
        if (limited)
            message = save(path, data);
    }
    ASSERT_TRUE(limited) << "cannot lower the file size limit";

    if (c.saved) {
        EXPECT_EQ(message, QString());
        expectState(path, After::NewBytes, data);
    } else {
        EXPECT_EQ(message, WriteError);
        if (c.existing)
            expectState(path, After::OldBytes, old);
        else
            expectState(path, After::Missing, {});
    }
    QStringList expected = before;
    if (c.saved && !c.existing)
        expected = {QStringLiteral("target.lub")};
    EXPECT_EQ(folder.entries(), expected) << "a temporary file was left behind";
}

INSTANTIATE_TEST_SUITE_P(Table, SaveUnderFileSizeLimit, testing::ValuesIn(LimitCases),
                         [](const testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

// ------------------------------------------------------- permissions

// Permission rules hold for users, not for root: those rows run as another
// user when the tests run as root.
class SaveWithoutPermission : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkdir(home(QString())));
        if (::geteuid() != 0)
            return;
        // A folder the other user owns, inside one it may enter.
        ASSERT_EQ(::chmod(native(folder.path(QString())).constData(), 0755), 0);
        ASSERT_EQ(::chown(native(home(QString())).constData(), other_user::Uid, other_user::Uid), 0);
    }

    QString home(const QString& name) const { return folder.path(QStringLiteral("home/") + name); }

    // The outcome of saving `path`, as the user or as the other user.
    QString saveAsUser(const QString& path)
    {
        if (::geteuid() != 0) {
            const std::string text = other_user::SavedBytes;
            const QString message = save(path, Bytes(text.begin(), text.end()));
            return message.isEmpty() ? QStringLiteral("ok") : message;
        }
        const other_user::Outcome outcome = other_user::run("save", path);
        if (!outcome.ran)
            skipWhy_ = outcome.why;
        return outcome.output;
    }

    void giveToUser(const QString& path) const
    {
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(native(path).constData(), other_user::Uid, other_user::Uid), 0);
        }
    }

    TempFolder folder;
    QString skipWhy_;
};

TEST_F(SaveWithoutPermission, ReadOnlyTargetKeepsItsBytes)
{
    const QString path = folder.write(QStringLiteral("home/target.lub"), Old);
    giveToUser(path);
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadOther));
    const QString outcome = saveAsUser(path);
    if (!skipWhy_.isEmpty())
        GTEST_SKIP() << skipWhy_.toStdString();
    EXPECT_EQ(outcome, cannotCreate(path));
    expectState(path, After::OldBytes, Old);
    EXPECT_EQ(entriesOf(home(QString())), QStringList{QStringLiteral("target.lub")});
}

TEST_F(SaveWithoutPermission, ReadOnlyFolder)
{
    const QString writable = folder.write(QStringLiteral("home/target.lub"), Old);
    giveToUser(writable);
    ASSERT_TRUE(QFile::setPermissions(home(QString()), QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                           | QFileDevice::ReadOther | QFileDevice::ExeOther));
    // A new name cannot be made, nor the temporary file beside an existing one:
    // the file is then not written in place either.
    const QString fresh = home(QStringLiteral("new.lub"));
    const QString freshOutcome = saveAsUser(fresh);
    if (!skipWhy_.isEmpty())
        GTEST_SKIP() << skipWhy_.toStdString();
    EXPECT_EQ(freshOutcome, cannotCreate(fresh));
    EXPECT_EQ(saveAsUser(writable), cannotCreate(writable));
    expectState(fresh, After::Missing, {});
    expectState(writable, After::OldBytes, Old);
    EXPECT_EQ(entriesOf(home(QString())), QStringList{QStringLiteral("target.lub")});
    ASSERT_TRUE(QFile::setPermissions(home(QString()), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                           | QFileDevice::ExeOwner));
}

TEST_F(SaveWithoutPermission, WritableTargetIsReplaced)
{
    const QString path = folder.write(QStringLiteral("home/target.lub"), Old);
    giveToUser(path);
    const QString outcome = saveAsUser(path);
    if (!skipWhy_.isEmpty())
        GTEST_SKIP() << skipWhy_.toStdString();
    EXPECT_EQ(outcome, QStringLiteral("ok"));
    const std::string text = other_user::SavedBytes;
    expectState(path, After::NewBytes, Bytes(text.begin(), text.end()));
}

// ------------------------------------------------------ TMemoryStream

TEST(TMemoryStream, SavesTheBytesItPointsTo)
{
    TempFolder folder;
    TMemoryStream stream;
    EXPECT_EQ(stream.Size(), 0u);
    const Bytes first = hexBytes("00 11");
    stream.SetPointer(first.data(), first.size());
    const Bytes bytes = hexBytes("1B 4C 75 61 51 00 FF");
    stream.SetPointer(bytes.data(), bytes.size()); // the earlier bytes are no longer meant
    EXPECT_EQ(stream.Size(), 7u);
    const QString path = folder.path(QStringLiteral("out.lub"));
    stream.SaveToFile(path.toStdString());
    expectState(path, After::NewBytes, hexBytes("1B 4C 75 61 51 00 FF"));

    // Saving twice gives the same file; the stream is unchanged by saving.
    stream.SaveToFile(path.toStdString());
    EXPECT_EQ(stream.Size(), 7u);
    expectState(path, After::NewBytes, hexBytes("1B 4C 75 61 51 00 FF"));
    EXPECT_EQ(folder.entries(), QStringList{QStringLiteral("out.lub")});
}

TEST(TMemoryStream, EmptyStreamSavesAnEmptyFile)
{
    TempFolder folder;
    const QString path = folder.write(QStringLiteral("out.lub"), Old);
    TMemoryStream().SaveToFile(path.toStdString());
    expectState(path, After::NewBytes, {});
}

TEST(TMemoryStream, FailureThrowsAndKeepsTheFile)
{
    TempFolder folder;
    TMemoryStream stream;
    stream.SetPointer(New.data(), New.size());
    const QString missing = folder.path(QStringLiteral("none/out.lub"));
    try {
        stream.SaveToFile(missing.toStdString());
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const Error& error) {
        EXPECT_EQ(QString::fromStdString(error.Message()), cannotCreate(missing));
    }
    const QString node = folder.path(QStringLiteral("full-like"));
    if (::mknod(native(node).constData(), S_IFCHR | 0600, makedev(1, 7)) != 0)
        GTEST_SKIP() << "cannot make a device node here";
    try {
        stream.SaveToFile(node.toStdString());
        ADD_FAILURE() << "saved to a full device";
    } catch (const Error& error) {
        EXPECT_EQ(QString::fromStdString(error.Message()), WriteError);
    }
}

TEST(TMemoryStream, LargeDataRoundTrips)
{
    TempFolder folder;
    const Bytes data = pattern(64 * MiB + 1, 11);
    TMemoryStream stream;
    stream.SetPointer(data.data(), data.size()); // as Save hands over a large image
    ASSERT_EQ(stream.Size(), data.size());
    const QString path = folder.write(QStringLiteral("large.lub"), Old);
    stream.SaveToFile(path.toStdString());
    expectState(path, After::NewBytes, data);
    EXPECT_EQ(folder.entries(), QStringList{QStringLiteral("large.lub")});
}

} // namespace
