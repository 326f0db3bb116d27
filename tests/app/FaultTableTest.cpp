// Open and Save under bad input and I/O faults, through the real window. In
// every row the error box says what went wrong, the image held before stays
// held (the next Save writes it), and no target is left half-written.
#include "WindowFixture.h"

#include "ApplicationTitle.h"
#include "ChangingRead.h"
#include "QtForm.h"
#include "ReadWholeFile.h"
#include "RunTestAgain.h"
#include "ScopedFileSizeLimit.h"
#include "TApplication.h"

#include <QDir>
#include <QFile>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

enum class Command { Open, Save };

#if defined(__SANITIZE_ADDRESS__)
constexpr bool UnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool UnderAddressSanitizer = true;
#else
constexpr bool UnderAddressSanitizer = false;
#endif
#else
constexpr bool UnderAddressSanitizer = false;
#endif

// Caps the address space at what the process maps now plus `headroom`, so
// that a huge allocation fails at once instead of exhausting the machine.
class ScopedAddressSpaceLimit {
public:
    explicit ScopedAddressSpaceLimit(rlim_t headroom)
    {
        getrlimit(RLIMIT_AS, &saved_);
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        rlimit lowered = saved_;
        lowered.rlim_cur = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + headroom;
        setrlimit(RLIMIT_AS, &lowered);
    }
    ScopedAddressSpaceLimit(const ScopedAddressSpaceLimit&) = delete;
    ScopedAddressSpaceLimit& operator=(const ScopedAddressSpaceLimit&) = delete;
    ~ScopedAddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved_); }

private:
    rlimit saved_{};
};

// What a row leaves behind for its checks.
struct FaultContext {
    TempFolder& folder;
    QLineEdit* offsetField;
    std::unique_ptr<ScopedFileSizeLimit> fileSizeLimit; // in force during the command only
    std::unique_ptr<ScopedAddressSpaceLimit> addressSpaceLimit;
    std::optional<Bytes> imageAfter;                    // when the row changes the image
    QString skipReason;
};

struct FaultRow {
    const char* name;
    Command command;
    // Makes the fault and returns the name typed into the dialog.
    std::function<QString(FaultContext&)> prepare;
    // The error box's message ("%1" is the typed name); null when the dialog
    // itself refuses the name (a folder is entered, not chosen) or no error is due.
    const char* message;
    // Checks what the fault left on disk; may be empty.
    std::function<void(const FaultContext&, const QString& path)> verify = {};
    // What the row needs that this process may lack (another user than root,
    // a small disk): then it runs again in a child that has it.
    std::optional<run_test_again::Condition> runAgainFor = std::nullopt;
};

// The image that every row starts from: a tag at 1 answered Yes.
Bytes goodInput()
{
    Bytes input(64 * 1024, 0x41);
    const Bytes candidate = hexBytes("03 00 00 C0 3F");
    std::copy(candidate.begin(), candidate.end(), input.begin() + 1);
    return input;
}

Bytes goodImage()
{
    Bytes image = hexBytes("41 03 00 00 00 00 00 00 F8 3F");
    const Bytes input = goodInput();
    image.insert(image.end(), input.begin() + 6, input.end());
    return image;
}

bool makeDeviceNode(const QString& path)
{
    // Stands in for a full disk: writes fail with ENOSPC, reads give zeros.
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 7)) == 0;
}

bool makeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool isCharDevice(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode);
}

const Bytes OldTarget = hexBytes("4F 4C 44 20 62 79 74 65 73");

void keepsOldTarget(const FaultContext& c, const QString&)
{
    EXPECT_EQ(toHex(c.folder.read("target.lub")), toHex(OldTarget)) << "the old file was replaced";
}

void leavesNoFile(const FaultContext&, const QString& path)
{
    EXPECT_FALSE(QFile::exists(path)) << "a partial file was left at " << path.toStdString();
}

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

// Preparations shared by Open and Save rows; each returns the name to type.
QString makeSubFolder(FaultContext& c)
{
    QDir().mkpath(c.folder.path("sub"));
    return c.folder.path("sub");
}

QString makePipe(FaultContext& c)
{
    if (!makeFifo(c.folder.path("pipe.lub")))
        c.skipReason = "mkfifo failed";
    return c.folder.path("pipe.lub");
}

QString makeDevice(FaultContext& c)
{
    if (!makeDeviceNode(c.folder.path("device.lub")))
        c.skipReason = "mknod needs root";
    return c.folder.path("device.lub");
}

const FaultRow faultRows[] = {
    // Open: nothing is read, the image held before stays held.
    {"OpenMissingFile", Command::Open,
     [](FaultContext& c) { return c.folder.path("missing.lub"); }, "Cannot open file %1"},
    {"OpenNameWithMarkup", Command::Open,
     [](FaultContext& c) { return c.folder.path("<b>bold</b>.lub"); }, "Cannot open file %1"},
    {"OpenFolderIsEnteredNotChosen", Command::Open,
     makeSubFolder,
     nullptr},
    {"OpenFifoDoesNotBlock", Command::Open,
     makePipe,
     "Cannot open file %1"},
    {"OpenEndlessDevice", Command::Open, [](FaultContext&) { return QStringLiteral("/dev/zero"); },
     "Cannot open file %1"},
    {"OpenDeviceNode", Command::Open,
     makeDevice,
     "Cannot open file %1"},
    {"OpenReadError", Command::Open, [](FaultContext&) { return QStringLiteral("/proc/self/mem"); },
     "Cannot open file %1"},
    {"OpenUnreadable", Command::Open,
     [](FaultContext& c) {
         const QString path = c.folder.write("secret.lub", hexBytes("03 00 00 C0 3F"));
         QFile::setPermissions(path, QFileDevice::WriteOwner);
         if (runningAsRoot())
             c.skipReason = "root reads every file";
         return path;
     },
     "Cannot open file %1", {}, run_test_again::Condition::AnotherUser},
    {"OpenInvalidOffset", Command::Open,
     [](FaultContext& c) {
         c.offsetField->setText(QStringLiteral("abc"));
         return c.folder.write("other.lub", hexBytes("41 03 00 00 80 3F"));
     },
     "'abc' is not a valid integer value"},
    {"OpenOffsetWithTrailingBlank", Command::Open,
     [](FaultContext& c) {
         c.offsetField->setText(QStringLiteral("12 "));
         return c.folder.write("other.lub", hexBytes("41 03 00 00 80 3F"));
     },
     "'12 ' is not a valid integer value"},
    {"OpenTooLargeForMemory", Command::Open,
     [](FaultContext& c) {
         if (UnderAddressSanitizer)
             c.skipReason = "an address space limit cannot be combined with AddressSanitizer";
         // A sparse 64 GiB file, and room for 4 GiB more than the process maps now.
         const QString path = c.folder.path("huge.lub");
         QFile file(path);
         if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(64) << 30))
             c.skipReason = "cannot make a sparse file here";
         else if (c.skipReason.isEmpty())
             c.addressSpaceLimit = std::make_unique<ScopedAddressSpaceLimit>(rlim_t{4} << 30);
         return path;
     },
     "Not enough memory to open file %1 (68719476736 bytes)"},
    // Open that succeeds on a changing or empty file: what is read is what is kept.
    {"OpenEmptyFile", Command::Open,
     [](FaultContext& c) {
         c.imageAfter = Bytes{};
         return c.folder.write("empty.lub", {});
     },
     nullptr},
    {"OpenFileShrinkingBeforeItsRead", Command::Open,
     [](FaultContext& c) {
         const QString path = c.folder.write("shrinks.lub", Bytes(100, 0x42));
         SetBeforeReadHookForTesting([](const std::string& p) { QFile::resize(QString::fromStdString(p), 40); });
         c.imageAfter = Bytes(40, 0x42);
         return path;
     },
     nullptr},
    {"OpenFileGrowingBeforeItsRead", Command::Open,
     [](FaultContext& c) {
         const QString path = c.folder.write("grows.lub", Bytes(10, 0x42));
         SetBeforeReadHookForTesting([](const std::string& name) {
             const QString p = QString::fromStdString(name);
             QFile file(p);
             if (file.open(QIODevice::Append))
                 file.write(QByteArray(3000, 'C'));
         });
         Bytes grown(10, 0x42);
         grown.insert(grown.end(), 3000, 0x43);
         c.imageAfter = grown;
         return path;
     },
     nullptr},

    // Save: the old file stays as it was unless every byte of the new one is on disk.
    {"SaveIntoMissingFolder", Command::Save,
     [](FaultContext& c) { return c.folder.path("nowhere/out.lub"); }, "Cannot create file %1",
     leavesNoFile},
    {"SaveOntoFolderIsEnteredNotChosen", Command::Save,
     makeSubFolder,
     nullptr},
    {"SaveOntoDevice", Command::Save,
     makeDevice,
     "Stream write error",
     [](const FaultContext&, const QString& path) {
         EXPECT_TRUE(isCharDevice(path)) << "the device was replaced by a file";
     }},
    {"SaveOntoFifoWithoutReader", Command::Save,
     makePipe,
     "Cannot create file %1"},
    {"SaveShortWriteKeepsOldFile", Command::Save,
     [](FaultContext& c) {
         c.folder.write("target.lub", OldTarget);
         c.fileSizeLimit = std::make_unique<ScopedFileSizeLimit>(16 * 1024);
         return c.folder.path("target.lub");
     },
     "Stream write error", keepsOldTarget},
    {"SaveFailingWriteLeavesNoFile", Command::Save,
     [](FaultContext& c) {
         c.fileSizeLimit = std::make_unique<ScopedFileSizeLimit>(0);
         return c.folder.path("new.lub");
     },
     "Stream write error", leavesNoFile},
    {"SaveDiskFillsMidWrite", Command::Save,
     [](FaultContext& c) {
         // A fresh 32 KiB tmpfs for this row alone, mounted for the child
         // that runs it (or by run-on-small-disk.sh).
         const QString smallDisk = qEnvironmentVariable("TARNWICK_SMALL_DISK");
         if (smallDisk.isEmpty()) {
             c.skipReason = "needs a small tmpfs";
             return c.folder.path("target.lub");
         }
         QFile old(smallDisk + QStringLiteral("/target.lub"));
         if (old.open(QIODevice::WriteOnly))
             old.write(reinterpret_cast<const char*>(OldTarget.data()), qint64(OldTarget.size()));
         return smallDisk + QStringLiteral("/target.lub");
     },
     "Stream write error",
     [](const FaultContext&, const QString& path) {
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::ReadOnly));
         const QByteArray kept = file.readAll();
         EXPECT_EQ(toHex(Bytes(kept.begin(), kept.end())), toHex(OldTarget));
         EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden).size(), 1)
             << "a temporary file was left on the full disk";
     },
     run_test_again::Condition::SmallDisk},
    {"SaveIntoReadOnlyFolder", Command::Save,
     [](FaultContext& c) {
         QDir().mkpath(c.folder.path("locked"));
         QFile::setPermissions(c.folder.path("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
         if (runningAsRoot())
             c.skipReason = "root writes everywhere";
         return c.folder.path("locked/out.lub");
     },
     "Cannot create file %1", leavesNoFile, run_test_again::Condition::AnotherUser},
};

void PrintTo(const FaultRow& row, std::ostream* out)
{
    *out << row.name;
}

class FaultTable : public WindowFixture, public testing::WithParamInterface<FaultRow> {
protected:
    void TearDown() override
    {
        SetBeforeReadHookForTesting({});
        WindowFixture::TearDown();
    }
};

TEST_P(FaultTable, ShowsTheErrorAndLosesNothing)
{
    const FaultRow& row = GetParam();
    if (row.runAgainFor && run_test_again::RanInChild(*row.runAgainFor))
        return;
    openWith(folder.write("good.lub", goodInput()), {QMessageBox::Yes});

    FaultContext context{folder, offsetField(), nullptr, nullptr, std::nullopt, {}};
    const QString path = row.prepare(context);
    if (!context.skipReason.isEmpty())
        GTEST_SKIP() << context.skipReason.toStdString();
    const QStringList entriesBefore = folder.entries();

    ModalScript script;
    if (row.message != nullptr)
        script.chooseFile(path).press(QMessageBox::Ok);
    else if (context.imageAfter)
        script.chooseFile(path);
    else
        script.chooseFolderThenCancel(path);
    click(row.command == Command::Open ? "Button1" : "Button2", script);
    context.fileSizeLimit.reset();
    context.addressSpaceLimit.reset();
    SetBeforeReadHookForTesting({});

    if (row.message != nullptr) {
        ASSERT_EQ(script.boxes().size(), 1u);
        const SeenBox& box = script.boxes()[0];
        QString message = QString::fromUtf8(row.message);
        if (message.contains(QLatin1String("%1")))
            message = message.arg(path);
        EXPECT_EQ(box.text, QString::fromStdString(ErrorDisplayText(message.toStdString())));
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.buttons, QStringList{QStringLiteral("OK")});
        EXPECT_EQ(box.title, QString::fromStdString(Application->Title()));
        EXPECT_EQ(box.textFormat, Qt::PlainText);
    } else {
        EXPECT_TRUE(script.boxes().empty());
    }
    if (row.verify)
        row.verify(context, path);
    if (row.command == Command::Save) {
        EXPECT_EQ(folder.entries(), entriesBefore) << "the failed Save left files behind";
    }

    offsetField()->setText(QStringLiteral("0"));
    const Bytes expected = context.imageAfter.value_or(goodImage());
    const Bytes saved = saveAs("after.lub");
    EXPECT_EQ(saved.size(), expected.size());
    EXPECT_TRUE(saved == expected) << "the image held was lost or changed";
}

INSTANTIATE_TEST_SUITE_P(Rows, FaultTable, testing::ValuesIn(faultRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ErrorDisplay, WindowStaysUsableAfterAnError)
{
    TempFolder folder;
    TForm1 form;
    QWidget* window = QtWidgetOf(form);
    window->show();
    auto* open = window->findChild<QPushButton*>(QStringLiteral("Button1"));
    ModalScript failing;
    failing.chooseFile(folder.path("missing.lub")).press(QMessageBox::Ok);
    failing.run([open] { QTest::mouseClick(open, Qt::LeftButton); });

    ModalScript working;
    working.chooseFile(folder.write("in.lub", hexBytes("41 03 00 00 C0 3F"))).press(QMessageBox::No);
    working.run([open] { QTest::mouseClick(open, Qt::LeftButton); });
    ASSERT_EQ(working.boxes().size(), 1u);
    EXPECT_EQ(working.boxes()[0].title, QStringLiteral("Replace?"));
}

} // namespace
