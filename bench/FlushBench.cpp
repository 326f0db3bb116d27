// The ways to put a batch of new files durably in place, measured against
// each other on the same files: write each to a temporary file, flush it,
// rename it over its target, flush each folder. Printed: each way's time per
// batch, median (min - max) over paired rounds in rotating order, and its
// cost over the same batch with no flush at all. With --dirty-mib, another
// file of that size is left unwritten to disk before every run, as another
// program's download or build would: a way that flushes only its own files
// does not wait for it.
//
//   bench_flush DIR [--files N] [--size BYTES] [--folders each|one] [--rounds N] [--dirty-mib N] [--batch N]
// Files are saved in batches of --batch (default 256, as tarnwick-cli does).
#include "Machine.h"
#include "Spread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>
#ifdef TARNWICK_HAVE_URING
#include <liburing.h>
#define HAVE_URING 1
#endif

namespace {

struct Options {
    std::string dir;
    int files = 700;
    std::size_t size = 10700;
    bool folderEach = false;
    int rounds = 7;
    std::size_t dirtyMib = 0;
    int batch = 256; // tarnwick-cli's BatchFiles
};

void check(bool ok, const char* what)
{
    if (!ok) {
        std::perror(what);
        std::exit(1);
    }
}

// Runs `each(i)` for i in [0, count) on `threads` threads.
void inParallel(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& each)
{
    std::atomic<std::size_t> next {0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < std::min<std::size_t>(threads, count); ++t)
        pool.emplace_back([&] {
            for (std::size_t i; (i = next.fetch_add(1)) < count;)
                each(i);
        });
    for (std::thread& thread : pool)
        thread.join();
}

#ifdef HAVE_URING
void uringDataSync(const std::vector<int>& fds)
{
    io_uring ring {};
    const unsigned depth = 256;
    check(io_uring_queue_init(depth, &ring, 0) == 0, "io_uring_queue_init");
    std::size_t submitted = 0;
    std::size_t done = 0;
    while (done < fds.size()) {
        while (submitted < fds.size() && submitted - done < depth) {
            io_uring_sqe* sqe = io_uring_get_sqe(&ring);
            if (sqe == nullptr)
                break;
            io_uring_prep_fsync(sqe, fds[submitted], IORING_FSYNC_DATASYNC);
            ++submitted;
        }
        io_uring_submit(&ring);
        io_uring_cqe* cqe = nullptr;
        check(io_uring_wait_cqe(&ring, &cqe) == 0, "io_uring_wait_cqe");
        check(cqe->res == 0, "fdatasync by io_uring");
        io_uring_cqe_seen(&ring, cqe);
        ++done;
    }
    io_uring_queue_exit(&ring);
}
#endif

enum class FileFlush { None, SyncFs, DataSync, Uring };
// When writeback is started (sync_file_range(SYNC_FILE_RANGE_WRITE)) before
// the flush that waits for it: as each file is written, or for all files of
// the batch just before they are flushed; or, WrittenOut, started for all
// and then waited for, file by file, before the first flush; or both,
// AtWriteWrittenOut: started as each is written, waited for before the first flush.
enum class Early { No, AtWrite, AtFlush, WrittenOut, AtWriteWrittenOut };

struct Way {
    const char* name;
    FileFlush files;
    unsigned threads;      // for DataSync and the folders
    Early early;
    bool foldersTogether;  // the folder fsyncs from `threads` threads
    bool folders = true;
};

const std::vector<Way>& Ways()
{
    static const std::vector<Way> ways = {
        {"no flush", FileFlush::None, 1, Early::No, false, false},
        {"syncfs, folders one by one (before)", FileFlush::SyncFs, 1, Early::No, false},
        {"fdatasync one by one", FileFlush::DataSync, 1, Early::No, true},
        {"fdatasync 8 threads", FileFlush::DataSync, 8, Early::No, true},
        {"fdatasync 32 threads", FileFlush::DataSync, 32, Early::No, true},
        {"fdatasync 64 threads", FileFlush::DataSync, 64, Early::No, true},
        {"batch written out first + fdatasync 64 threads", FileFlush::DataSync, 64, Early::WrittenOut, true},
        {"writeback at write, written out first + fdatasync 64 threads", FileFlush::DataSync, 64,
         Early::AtWriteWrittenOut, true},
        {"fdatasync a thread per file", FileFlush::DataSync, 1 << 20, Early::No, true},
        {"fdatasync a thread per file, folders one by one", FileFlush::DataSync, 1 << 20, Early::No, false},
        {"writeback at write + fdatasync a thread per file", FileFlush::DataSync, 1 << 20, Early::AtWrite, true},
        {"writeback at flush + fdatasync a thread per file", FileFlush::DataSync, 1 << 20, Early::AtFlush, true},
#ifdef HAVE_URING
        {"io_uring fdatasync", FileFlush::Uring, 1 << 20, Early::No, true},
        {"writeback at write + io_uring fdatasync", FileFlush::Uring, 1 << 20, Early::AtWrite, true},
#endif
    };
    return ways;
}

std::string folderOf(const Options& options, int i)
{
    return options.dir + "/out" + (options.folderEach ? "/f" + std::to_string(i) : std::string());
}

// One batch of files [first, end): each written, flushed, renamed; their folders flushed.
void saveBatch(const Options& options, const Way& way, const std::vector<std::uint8_t>& bytes, int first, int end)
{
    std::vector<int> fds(std::size_t(end - first));
    std::vector<std::string> temporaries(std::size_t(options.files));
    for (int i = first; i < end; ++i) {
        const std::string folder = folderOf(options, i);
        temporaries[std::size_t(i)] = folder + "/.t" + std::to_string(i);
        const int fd = ::open(temporaries[std::size_t(i)].c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        check(fd >= 0, "open");
        for (std::size_t at = 0; at < bytes.size();) {
            const ssize_t wrote = ::write(fd, bytes.data() + at, std::min<std::size_t>(bytes.size() - at, 1 << 30));
            check(wrote > 0, "write");
            at += std::size_t(wrote);
        }
        if (way.early == Early::AtWrite || way.early == Early::AtWriteWrittenOut)
            check(::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE) == 0, "sync_file_range");
        fds[std::size_t(i - first)] = fd;
    }
    if (way.early == Early::AtFlush || way.early == Early::WrittenOut)
        for (const int fd : fds)
            check(::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE) == 0, "sync_file_range");
    if (way.early == Early::WrittenOut || way.early == Early::AtWriteWrittenOut)
        for (const int fd : fds)
            check(::sync_file_range(fd, 0, 0,
                                    SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) == 0,
                  "sync_file_range");
    switch (way.files) {
    case FileFlush::None: break;
    case FileFlush::SyncFs: check(::syncfs(fds.front()) == 0, "syncfs"); break;
    case FileFlush::DataSync:
        inParallel(fds.size(), way.threads, [&](std::size_t i) { check(::fdatasync(fds[i]) == 0, "fdatasync"); });
        break;
    case FileFlush::Uring:
#ifdef HAVE_URING
        uringDataSync(fds);
#endif
        break;
    }
    std::vector<std::string> folders;
    for (int i = first; i < end; ++i) {
        ::close(fds[std::size_t(i - first)]);
        const std::string folder = folderOf(options, i);
        check(::rename(temporaries[std::size_t(i)].c_str(), (folder + "/c" + std::to_string(i)).c_str()) == 0,
              "rename");
        if (folders.empty() || folders.back() != folder)
            folders.push_back(folder);
    }
    if (way.folders) {
        const auto flushFolder = [&](std::size_t i) {
            const int fd = ::open(folders[i].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            check(fd >= 0 && ::fsync(fd) == 0, "folder fsync");
            ::close(fd);
        };
        inParallel(folders.size(), way.foldersTogether ? way.threads : 1, flushFolder);
    }
}

// Every file, in batches of --batch files as tarnwick-cli saves them.
double save(const Options& options, const Way& way, const std::vector<std::uint8_t>& bytes)
{
    const auto start = std::chrono::steady_clock::now();
    for (int first = 0; first < options.files; first += options.batch)
        saveBatch(options, way, bytes, first, std::min(options.files, first + options.batch));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void prepare(const Options& options)
{
    (void)std::system(("rm -rf '" + options.dir + "/out'").c_str());
    check(::mkdir((options.dir + "/out").c_str(), 0755) == 0, "mkdir");
    if (options.folderEach)
        for (int i = 0; i < options.files; ++i)
            check(::mkdir(folderOf(options, i).c_str(), 0755) == 0, "mkdir");
    ::sync();
    if (options.dirtyMib == 0)
        return;
    // The other program's unwritten bytes: rewritten in the page cache, so
    // that they are dirty again after a run that flushed them.
    const int fd = ::open((options.dir + "/other-program").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    check(fd >= 0, "open");
    const std::vector<std::uint8_t> block(std::size_t(4) << 20, 0x5a);
    for (std::size_t i = 0; i < options.dirtyMib / 4; ++i)
        check(::write(fd, block.data(), block.size()) == ssize_t(block.size()), "write");
    ::close(fd);
}

// The system's unwritten data now, in MiB: dirty, and being written.
double unwrittenMib()
{
    const auto kib = [](const char* field) { return std::atof(machine::firstLine("/proc/meminfo", field).c_str()); };
    return (kib("Dirty") + kib("Writeback")) / 1024;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (arg == "--files")
            options.files = std::atoi(value().c_str());
        else if (arg == "--size")
            options.size = std::size_t(std::atoll(value().c_str()));
        else if (arg == "--folders")
            options.folderEach = value() == "each";
        else if (arg == "--rounds")
            options.rounds = std::atoi(value().c_str());
        else if (arg == "--batch")
            options.batch = std::max(1, std::atoi(value().c_str()));
        else if (arg == "--dirty-mib")
            options.dirtyMib = std::size_t(std::atoll(value().c_str()));
        else if (options.dir.empty())
            options.dir = arg;
        else {
            std::fprintf(stderr, "usage: bench_flush DIR [--files N] [--size BYTES] [--folders each|one] "
                                 "[--rounds N] [--dirty-mib N] [--batch N]\n");
            return 2;
        }
    }
    if (options.dir.empty() || options.files <= 0) {
        std::fprintf(stderr, "bench_flush: a folder is needed\n");
        return 2;
    }
    ::mkdir(options.dir.c_str(), 0755);
    machine::PrintDescription();
    std::printf("%d files of %zu bytes in %s, batches of %d, %d rounds in rotating order; another program's unwritten data: "
                "%zu MiB (vm.dirty_background_ratio %s, vm.dirty_expire_centisecs %s)\n",
                options.files, options.size, options.folderEach ? "a folder each" : "one folder", options.batch, options.rounds,
                options.dirtyMib, machine::firstLine("/proc/sys/vm/dirty_background_ratio").c_str(),
                machine::firstLine("/proc/sys/vm/dirty_expire_centisecs").c_str());
    std::vector<std::uint8_t> bytes(options.size);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i * 131 + 7);
    std::vector<Way> ways = Ways();
#ifdef HAVE_URING
    {
        // Where io_uring is turned off (a container, an old kernel) its ways are left out.
        io_uring ring {};
        const int failed = io_uring_queue_init(8, &ring, 0);
        if (failed == 0)
            io_uring_queue_exit(&ring);
        else {
            std::printf("io_uring unavailable here (%s): its ways left out\n", std::strerror(-failed));
            std::erase_if(ways, [](const Way& way) { return way.files == FileFlush::Uring; });
        }
    }
#else
    std::printf("built without liburing: the io_uring ways left out\n");
#endif
    std::vector<std::vector<double>> times(ways.size());
    std::vector<double> unwritten;
    for (int round = 0; round < options.rounds; ++round)
        for (std::size_t k = 0; k < ways.size(); ++k) {
            const std::size_t w = (k + std::size_t(round)) % ways.size();
            prepare(options);
            unwritten.push_back(unwrittenMib());
            times[w].push_back(save(options, ways[w], bytes));
        }
    std::printf("the system's unwritten data (Dirty + Writeback) at the start of each run: ");
    PrintSpread("%.0f MiB", SpreadOf(unwritten));
    std::printf("\n");
    std::vector<double> none = times[0];
    for (std::size_t w = 0; w < ways.size(); ++w) {
        std::printf("  %-44s ", ways[w].name);
        PrintSpread("%.4f s", SpreadOf(times[w]));
        std::vector<double> cost;
        for (std::size_t r = 0; r < times[w].size(); ++r)
            cost.push_back(times[w][r] - none[r]);
        std::printf("   flush cost ");
        PrintSpread("%.4f s", SpreadOf(cost));
        std::printf("\n");
    }
    std::printf("load average at end: %s\n", machine::LoadAverage().c_str());
    (void)std::system(("rm -rf '" + options.dir + "/out' '" + options.dir + "/other-program'").c_str());
    return 0;
}
