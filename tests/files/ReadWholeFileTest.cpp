// Reading a whole file: ReadAll against scripted sources, ReadWholeFile
// against every kind of path a user can pick, and a large file used while it
// is read (WholeFileRead), one that changed meanwhile told.
#include "ByteBuffer.h"
#include "Bytes.h"
#include "Error.h"
#include "OtherUser.h"
#include "QtPrinters.h"
#include "ReadAll.h"
#include "ReadWholeFile.h"
#include "TempFolder.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------- ReadAll

// Hands out `data` in pieces of at most `piece` bytes (0: as much as asked),
// then either the end or an error. Fails the test when asked for nothing, or
// asked again after the end or an error.
class ScriptedSource : public ByteSource {
public:
    ScriptedSource(Bytes data, std::size_t piece, bool errorAtEnd)
        : data_(std::move(data)), piece_(piece), errorAtEnd_(errorAtEnd) {}

    // The end is reported by a call of its own: the read that hands out the last byte returns a
    // positive count, and only the next one returns 0 or -1. A reader must therefore ask once more
    // after it has every byte.
    std::ptrdiff_t Read(std::uint8_t* buffer, std::size_t size) override
    {
        EXPECT_GT(size, 0u) << "asked for no bytes: a 0 back would look like the end";
        EXPECT_FALSE(finished_) << "read again after the end or an error";
        if (next_ == data_.size()) {
            finished_ = true;
            return errorAtEnd_ ? -1 : 0;
        }
        // Never more than asked, than what is left, or than one piece. With 10007 bytes in pieces
        // of 7, 1429 reads give 7 bytes each and the last gives 4.
        std::size_t count = std::min(size, data_.size() - next_);
        if (piece_ != 0)
            count = std::min(count, piece_);
        std::copy_n(data_.begin() + std::ptrdiff_t(next_), count, buffer);
        next_ += count;
        return std::ptrdiff_t(count);
    }

private:
    Bytes data_;
    std::size_t piece_;
    bool errorAtEnd_;
    std::size_t next_ = 0;
    bool finished_ = false;
};

struct ReadAllCase {
    const char* name;
    std::size_t size;      // bytes the source holds
    std::uint64_t hint;    // the size reported beforehand
    std::size_t piece;     // largest piece per read, 0 for any
    bool errorAtEnd;       // an error instead of the end after the bytes
};

// GoogleTest finds this by its name and shows the case's name in messages instead of a dump of the
// struct's bytes.
void PrintTo(const ReadAllCase& c, std::ostream* out) { *out << c.name; }

constexpr std::size_t MiB = std::size_t{1} << 20;

// The hint may be right, too large, too small or 0, and no case lets it decide the result: with
// 5000 bytes and a hint of 100, the 4900 bytes beyond the hint must arrive too.
const ReadAllCase ReadAllCases[] = {
    {"HintRight", 5000, 5000, 0, false},
    {"HintRightLarge", 3 * MiB + 7, 3 * MiB + 7, 0, false},
    {"HintZeroWithData", 3000, 0, 0, false},                // a /proc file
    {"HintZeroWithLargeData", 5 * MiB + 3, 0, 0, false},
    {"HintLargerThanData", 4000, 10000, 0, false},          // the file shrank
    {"HintOneMoreThanData", 4000, 4001, 0, false},
    {"HintSmallerThanData", 5000, 100, 0, false},           // the file grew
    {"HintOneLessThanData", 5000, 4999, 0, false},
    {"HintSmallerThanLargeData", 3 * MiB + 17, 10, 0, false},
    {"OneBytePieces", 3001, 3001, 1, false},
    {"SevenBytePieces", 10007, 10007, 7, false},
    {"OddPiecesHintZero", 70001, 0, 4099, false},
    {"OddPiecesHintLarger", 70001, 100000, 4099, false},
    {"EndAtOnce", 0, 0, 0, false},
    {"EndAtOnceHintLarger", 0, 1000, 0, false},
    {"ErrorAfterSomeBytes", 1000, 1000, 0, true},
    {"ErrorAfterPieces", 1000, 0, 33, true},
    {"ErrorAtOnce", 0, 0, 0, true},
};

class ReadAllScripted : public testing::TestWithParam<ReadAllCase> {};

TEST_P(ReadAllScripted, EveryByteToTheEnd)
{
    const ReadAllCase& c = GetParam();
    const Bytes data = pattern(c.size);
    ScriptedSource source(data, c.piece, c.errorAtEnd);
    const Bytes before = pattern(123, 99);
    // Starts with 123 unrelated bytes, so a ReadAll that appended would end with 5123 bytes in the
    // HintRight case instead of 5000.
    ByteBuffer bytes(before.begin(), before.end()); // what was there before goes
    const bool read = ReadAll(source, c.hint, bytes);
    // In ErrorAfterSomeBytes the hint is met exactly at 1000 bytes and the error comes on the read
    // after that. Stopping once the hint is filled would wrongly report success.
    EXPECT_EQ(read, !c.errorAtEnd);
    // After an error only the return value is checked; what the buffer then holds is left open.
    if (!c.errorAtEnd) {
        ASSERT_EQ(bytes.size(), data.size());
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), data.begin())) << "the bytes differ";
    }
}

// The case name becomes the end of the test's name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ReadAllScripted, testing::ValuesIn(ReadAllCases),
                         [](const testing::TestParamInfo<ReadAllCase>& info) { return info.param.name; });

#if defined(__SANITIZE_ADDRESS__)
#define TARNWICK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The check is nested instead of joined with && because a preprocessor without __has_feature
// cannot parse its call, even behind a false defined().
#define TARNWICK_ASAN 1
#endif
#endif

// A size no memory holds: the allocation failure reaches the caller.
TEST(ReadAll, HintBeyondMemoryThrows)
{
#ifdef TARNWICK_ASAN
    GTEST_SKIP() << "AddressSanitizer aborts on an allocation this large";
#else
    // The source is empty, so whatever is thrown comes from the hint alone.
    ScriptedSource source({}, 0, false);
    ByteBuffer bytes;
    bool threw = false;
    // Both exceptions count: bad_alloc when the allocation fails, length_error when a container is
    // asked for more than its max_size().
    try {
        (void)ReadAll(source, std::numeric_limits<std::uint64_t>::max(), bytes);
    } catch (const std::bad_alloc&) {
        threw = true;
    } catch (const std::length_error&) {
        threw = true;
    }
    EXPECT_TRUE(threw);
#endif
}

// ---------------------------------------------------------- ReadWholeFile

QString cannotOpen(const QString& path) { return QStringLiteral("Cannot open file %1").arg(path); }

// The outcome of ReadWholeFile: the bytes, or the message of its Exception.
struct Result {
    // Empty means the read failed. An empty file gives a buffer of zero bytes, which is a success.
    std::optional<ByteBuffer> bytes;
    QString message;
};

// Only Error becomes a message. Any other exception, such as a stray bad_alloc, passes through and
// fails the test that called.
Result readWholeFile(const QString& path)
{
    Result result;
    try {
        result.bytes = ReadWholeFile(path.toStdString());
    } catch (const Error& error) {
        result.message = QString::fromStdString(error.Message());
    }
    return result;
}

// Reads `path` on a worker; should the read hang (a FIFO waiting for a
// writer), the test fails and `release` lets it end.
Result readWithoutHanging(const QString& path, const std::function<void()>& release)
{
    // A future from std::async waits for its worker when destroyed, so giving up on a stuck read
    // is not possible: it has to be released.
    auto reading = std::async(std::launch::async, [path] { return readWholeFile(path); });
    if (reading.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "reading " << path.toStdString() << " blocks";
        // Must come before get(), which would otherwise wait for the stuck read without end.
        release();
    }
    return reading.get();
}

// The path as the bytes the POSIX calls take. Callers that use constData() on the temporary must
// do so within the same expression, as the bytes die with it.
QByteArray native(const QString& path) { return QFile::encodeName(path); }

bool makeCharDevice(const QString& path)
{
    // Making a device node usually needs root rights; a false result lets the caller skip instead
    // of fail.
    return ::mknod(native(path).constData(), S_IFCHR | 0600, makedev(1, 7)) == 0;
}

// Whatever it returns, a descriptor of 0 or more in `fd` belongs to the caller, who has to close
// it: the socket may exist although the path was too long or bind failed.
bool makeSocket(const QString& path, int& fd)
{
    fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = native(path);
    // A name as long as sun_path is refused too, which leaves room for the terminating zero. That
    // zero comes from the empty initialisation of `address`.
    if (fd < 0 || std::size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::copy_n(name.constData(), name.size(), address.sun_path);
    return ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

class ReadWholeFileTest : public testing::Test {
protected:
    void expectBytes(const QString& path, const Bytes& expected)
    {
        const Result result = readWholeFile(path);
        ASSERT_TRUE(result.bytes) << result.message.toStdString();
        // Must stop here on a difference: the comparison below takes its length from the result
        // and would read past the end of a shorter `expected`.
        ASSERT_EQ(result.bytes->size(), expected.size());
        EXPECT_TRUE(std::equal(result.bytes->begin(), result.bytes->end(), expected.begin()))
            << "the bytes differ";
    }
    void expectCannotOpen(const QString& path)
    {
        const Result result = readWholeFile(path);
        // The streamed text is evaluated only when the check fails, and then bytes holds a value,
        // so the dereference is valid.
        EXPECT_FALSE(result.bytes) << "read " << result.bytes->size() << " bytes";
        EXPECT_EQ(result.message, cannotOpen(path));
    }

    TempFolder folder;
};

TEST_F(ReadWholeFileTest, RegularFilesByteExact)
{
    Bytes allValues(256);
    for (int i = 0; i < 256; ++i)
        allValues[std::size_t(i)] = std::uint8_t(i);
    // With each byte value present, a read that stops at a zero byte or translates line ends would
    // show.
    expectBytes(folder.write(QStringLiteral("values.lub"), allValues), allValues);
    expectBytes(folder.write(QStringLiteral("empty.lub"), {}), {});
    expectBytes(folder.write(QStringLiteral("one.lub"), {0x00}), {0x00});
    const Bytes large = pattern(5 * MiB + 3);
    expectBytes(folder.write(QStringLiteral("large.lub"), large), large);
    const Bytes small = hexBytes("1B 4C 75 61 51 00");
    // The name goes beyond ASCII: the path reaches ReadWholeFile as the UTF-8 that toStdString()
    // gives and must still find the file.
    expectBytes(folder.write(QStringLiteral("\u00FCber \u6587\u4EF6.lub"), small), small);
}

TEST_F(ReadWholeFileTest, FollowsSymbolicLinks)
{
    const Bytes data = hexBytes("1B 4C 75 61");
    const QString target = folder.write(QStringLiteral("target.lub"), data);
    const QString link = folder.path(QStringLiteral("link.lub"));
    ASSERT_TRUE(QFile::link(target, link));
    expectBytes(link, data);

    const QString dangling = folder.path(QStringLiteral("dangling.lub"));
    ASSERT_TRUE(QFile::link(folder.path(QStringLiteral("gone")), dangling));
    // The expected message names the link that was asked for, not the missing target.
    expectCannotOpen(dangling);

    const QString toFolder = folder.path(QStringLiteral("folder-link"));
    ASSERT_TRUE(QFile::link(folder.path(QString()), toFolder));
    // Opening a folder read-only succeeds on POSIX systems, so the refusal cannot be left to
    // open() alone; the link must not hide that either.
    expectCannotOpen(toFolder);
}

TEST_F(ReadWholeFileTest, MissingPathsAndFolders)
{
    expectCannotOpen(folder.path(QStringLiteral("missing.lub")));
    expectCannotOpen(folder.path(QStringLiteral("no-folder/missing.lub")));
    expectCannotOpen(folder.path(QString()));
    expectCannotOpen(QString());
    // A regular file used as a folder.
    const QString file = folder.write(QStringLiteral("plain"), {1});
    // The system reports this as "not a directory" instead of "no such file", yet the user gets
    // the same message.
    expectCannotOpen(file + QStringLiteral("/inner.lub"));
}

TEST_F(ReadWholeFileTest, FifoWithoutWriterFailsAtOnce)
{
    const QString fifo = folder.path(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(native(fifo).constData(), 0600), 0);
    // A plain open for reading waits until a writer appears. Should that happen, the release opens
    // the write end, which ends the wait, and closes it, which gives the reader its end of file.
    // O_NONBLOCK makes the writer's open fail instead of wait when there is no reader, hence the
    // check of the descriptor.
    const Result result = readWithoutHanging(fifo, [&] {
        const int writer = ::open(native(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    });
    EXPECT_FALSE(result.bytes);
    EXPECT_EQ(result.message, cannotOpen(fifo));
}

TEST_F(ReadWholeFileTest, FifoWithWaitingDataIsStillRefused)
{
    const QString fifo = folder.path(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(native(fifo).constData(), 0600), 0);
    // Opened for both directions, so that the FIFO has a writer and data.
    const int end = ::open(native(fifo).constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(end, 0);
    // The three bytes stay in the FIFO as long as `end` is open, so it is closed only after the
    // check that they are still there.
    ASSERT_EQ(::write(end, "abc", 3), 3);
    const Result result = readWithoutHanging(fifo, [] {});
    EXPECT_FALSE(result.bytes);
    EXPECT_EQ(result.message, cannotOpen(fifo));
    char left[4] = {};
    // There is room for four bytes, so exactly 3 means nothing was taken or added. As the
    // descriptor is non-blocking, an emptied FIFO gives -1 here instead of a hang.
    EXPECT_EQ(::read(end, left, sizeof left), 3) << "the refused read took bytes from the FIFO";
    ::close(end);
}

// Devices are not files: /dev/zero would never end, a node like /dev/full
// gives zeros too.
TEST_F(ReadWholeFileTest, DevicesAreRefused)
{
    expectCannotOpen(QStringLiteral("/dev/zero"));
    // Reading this one would give the end at once and look like an empty file, so only a refusal
    // tells the two apart.
    expectCannotOpen(QStringLiteral("/dev/null"));

    const QString node = folder.path(QStringLiteral("full-like"));
    // Skipping leaves only the rest of the test; the two devices above have been checked by now.
    if (!makeCharDevice(node))
        GTEST_SKIP() << "cannot make a device node here";
    expectCannotOpen(node);
    struct stat info {};
    // The refused read must leave the node as it was: still there and still a character device.
    ASSERT_EQ(::stat(native(node).constData(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST_F(ReadWholeFileTest, SocketIsRefused)
{
    const QString path = folder.path(QStringLiteral("sock"));
    int fd = -1;
    const bool made = makeSocket(path, fd);
    if (!made) {
        // Closed before the skip, because GTEST_SKIP returns from the test.
        if (fd >= 0)
            ::close(fd);
        GTEST_SKIP() << "cannot bind a socket here";
    }
    // The socket is still open and bound here, so the refusal concerns a live socket, not a
    // leftover name.
    expectCannotOpen(path);
    ::close(fd);
}

// /proc files report a size of 0 but have content: read to their end.
TEST_F(ReadWholeFileTest, ProcFileReadToItsEnd)
{
    const QString path = QStringLiteral("/proc/self/status");
    struct stat info {};
    ASSERT_EQ(::stat(native(path).constData(), &info), 0);
    // Without a reported size of 0 this would be an ordinary read and prove nothing about the
    // hint.
    ASSERT_EQ(info.st_size, 0) << "this /proc reports a size: the case is not covered";
    const Result result = readWholeFile(path);
    ASSERT_TRUE(result.bytes) << result.message.toStdString();
    const std::string text(result.bytes->begin(), result.bytes->end());
    // The content can change from one read to the next, so there are no fixed bytes to compare.
    // The first field, one further down and the closing line end stand for the whole.
    EXPECT_EQ(text.rfind("Name:", 0), 0u) << text.substr(0, 40);
    EXPECT_NE(text.find("\nPid:"), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
}

// Opens, but reading fails (EIO at address 0): the read error is reported.
TEST_F(ReadWholeFileTest, ReadErrorAfterOpen)
{
    const QString path = QStringLiteral("/proc/self/mem");
    const int fd = ::open(native(path).constData(), O_RDONLY);
    if (fd < 0)
        GTEST_SKIP() << "cannot open " << path.toStdString();
    char byte = 0;
    // Tried directly first, so that the expectation below is known to meet a failing read and not
    // a failing open.
    const ssize_t got = ::read(fd, &byte, 1);
    ::close(fd);
    ASSERT_LT(got, 0) << "reading address 0 worked: the case is not covered";
    expectCannotOpen(path);
}

TEST_F(ReadWholeFileTest, FileWithoutReadPermission)
{
    const QString path = folder.write(QStringLiteral("secret.lub"), {1, 2, 3});
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    // For an ordinary user the missing read permission is enough. Root is not bound by it, so the
    // check needs the second process below.
    if (::geteuid() != 0) {
        expectCannotOpen(path);
        return;
    }
    // Root reads it anyway: ask another user, who may enter the folder.
    ASSERT_EQ(::chmod(native(folder.path(QString())).constData(), 0755), 0);
    // The folder was opened to others first: if the other user could not enter it, the read would
    // fail because of the folder, and the file's own permission would go untested.
    const other_user::Outcome outcome = other_user::run("read", path);
    if (!outcome.ran)
        GTEST_SKIP() << outcome.why.toStdString();
    EXPECT_EQ(outcome.output, cannotOpen(path));

    // The same user does read it once it may.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadOther));
    // The counterpart to the refusal: with the read permission as the only change, the same user
    // gets all 3 bytes. So the failure above came from the permission, not from the path or the
    // way the process was started.
    EXPECT_EQ(other_user::run("read", path).output, QStringLiteral("ok 3"));
}

// A large file used as it comes in: its bytes as ReadWholeFile reads them;
// one that grew before it was read through is told as changed, and its
// whole read still gives all of it.
TEST_F(ReadWholeFileTest, ReadWhileUsedTellsAFileThatChanged)
{
    const Bytes large = pattern(9 * MiB + 5);
    const QString path = folder.write(QStringLiteral("large.lub"), large);
    const std::string name = path.toStdString();
    {
        const std::unique_ptr<WholeFileRead> read = WholeFileRead::Begin(name);
        ASSERT_EQ(read->Bytes().size(), large.size());
        EXPECT_GE(read->Wait(100), 100u);
        EXPECT_TRUE(std::equal(large.begin(), large.begin() + 100, read->Bytes().begin()));
        EXPECT_EQ(read->Wait(large.size() + 1), large.size());
        read->Done();
        EXPECT_TRUE(std::equal(large.begin(), large.end(), read->Bytes().begin(), read->Bytes().end()));
    }
    const Bytes more = hexBytes("01 02 03");
    Bytes grown = large;
    grown.insert(grown.end(), more.begin(), more.end());
    for (const bool whole : {false, true}) {
        folder.write(QStringLiteral("large.lub"), large);
        const std::unique_ptr<WholeFileRead> read = WholeFileRead::Begin(name);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::Append));
            ASSERT_EQ(file.write(reinterpret_cast<const char*>(more.data()), qint64(more.size())), 3);
        }
        if (whole) {
            const ByteBuffer bytes = read->Whole();
            EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), grown.begin(), grown.end()));
            continue;
        }
        try {
            read->Done();
            ADD_FAILURE() << "a file that grew was read as unchanged";
        } catch (const Error& error) {
            EXPECT_EQ(error.Message(), "File " + name + " changed while it was read");
        }
    }
}

// A sparse file far larger than memory: refused with its own message, not a
// crash, and without reading terabytes.
TEST_F(ReadWholeFileTest, FileLargerThanMemory)
{
#ifdef TARNWICK_ASAN
    GTEST_SKIP() << "AddressSanitizer aborts on an allocation this large";
#else
    QFile overcommit(QStringLiteral("/proc/sys/vm/overcommit_memory"));
    // In mode 1 the kernel grants allocations without weighing them against memory, so the refusal
    // this test waits for might never come. An unreadable setting skips as well.
    if (!overcommit.open(QIODevice::ReadOnly) || overcommit.readAll().trimmed() == "1")
        GTEST_SKIP() << "memory is overcommitted without limit here";
    const QString path = folder.path(QStringLiteral("huge.lub"));
    // The cast comes before the shift, since 8 << 40 does not fit an int. The result is
    // 8,796,093,022,208 bytes.
    const off_t size = off_t(8) << 40; // 8 TiB
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Extending with ftruncate sets the size without writing data, so the file takes up almost
        // no disk space. A file system with a lower size limit refuses, and the test is skipped.
        if (::ftruncate(file.handle(), size) != 0)
            GTEST_SKIP() << "this file system holds no sparse file that large";
    }
    const Result result = readWholeFile(path);
    EXPECT_FALSE(result.bytes);
    // Only the start is fixed; the message may go on after the path.
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("Not enough memory to open file %1").arg(path)))
        << result.message.toStdString();
#endif
}

} // namespace
