#include "ConvertTogether.h"

#include "Descriptors.h"
#include "Error.h"
#include "MemoryTurns.h"
#include "Paths.h"
#include "ReadInput.h"
#include "StopCleanup.h"
#include "StreamedConversion.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace {

// What a worker made of one job, for the calling thread to tell and keep.
struct JobDone {
    enum class Kind {
        Told,     // converted (and written) or failed, as the fields say
        WriteHere, // converted; `bytes` to be saved by the calling thread
        Alone,    // to be done whole by the calling thread
        RanOut,   // the descriptors ran out: the rest goes one at a time
    };
    Kind kind = Kind::Told;
    std::optional<FileConversion> converted; // what to tell of it (its bytes gone)
    std::optional<ErrorLine> failure;
    std::unique_ptr<SaveBatch::Written> written;
    std::uint64_t size = 0; // of the output
    std::uint64_t bytesRead = 0;
    MemoryShare share; // held until taken in: a file to write here, a large one
    std::exception_ptr thrown;
};

// Thrown once a large input has its turn: it is done by the calling thread.
struct LargeInput {};

// The workers and the results they hand over, in the jobs' order.
class Workers {
public:
    Workers(const TogetherRun& run, OutputBatch& batch, std::size_t ahead)
        : run_(run), batch_(batch), ahead_(ahead), results_(run.jobs.size()), turns_(MemoryInFlight)
    {
        allowed_ = std::min(ahead_, run_.jobs.size());
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
    ~Workers() { Stop(); }

    // Starts up to `count` threads; how many started.
    std::size_t Start(std::size_t count)
    {
        for (std::size_t t = 0; t < count; ++t) {
            try {
                threads_.push_back(file_system::StartWithoutStops([this] { serve(); }));
            } catch (const std::system_error&) {
                break;
            }
        }
        return threads_.size();
    }

    // Job `index`'s result, once made; the next jobs may then be begun.
    std::unique_ptr<JobDone> Take(std::size_t index)
    {
        std::unique_lock<std::mutex> lock(guard_);
        waitingFor_ = index;
        ready_.wait(lock, [&] { return results_[index] != nullptr; });
        waitingFor_ = NoOne;
        std::unique_ptr<JobDone> done = std::move(results_[index]);
        const std::size_t before = allowed_;
        allowed_ = std::min(run_.jobs.size(), index + 1 + ahead_);
        const bool more = allowed_ > before;
        lock.unlock();
        if (more)
            wanted_.notify_one(); // one more job may be begun
        return done;
    }

    // Begins no more jobs, waits for those begun and drops what they made.
    void Stop()
    {
        {
            const std::lock_guard<std::mutex> lock(guard_);
            stopping_ = true;
        }
        wanted_.notify_all();
        turns_.Stop(); // a job begun and still waiting for memory gives up
        for (std::thread& thread : threads_)
            thread.join();
        threads_.clear();
        results_.clear();
    }

private:
    void serve()
    {
        std::filesystem::path lastFolder; // this thread's, where its file before went
        for (;;) {
            std::unique_lock<std::mutex> lock(guard_);
            wanted_.wait(lock, [&] { return stopping_ || next_ < allowed_; });
            if (stopping_)
                return;
            const std::size_t index = next_++;
            lock.unlock();
            auto done = std::make_unique<JobDone>();
            work(index, *done, lastFolder);
            lock.lock();
            results_[index] = std::move(done);
            const bool waitedFor = waitingFor_ == index;
            lock.unlock();
            if (waitedFor)
                ready_.notify_one();
        }
    }

    // Job `index` as a run one file at a time would do it, up to the batch;
    // nothing escapes (an error is told for its file).
    void work(std::size_t index, JobDone& done, std::filesystem::path& lastFolder)
    {
        const Job& job = run_.jobs[index];
        MemoryTurn turn(turns_, index);
        try {
            if (run_.taken[index]) {
                done.kind = JobDone::Kind::Alone;
                return;
            }
            if (run_.checkSameFile && SameFile(job.input, job.output)) {
                done.failure = ErrorLine{job.input, "the output " + PathText(job.output) +
                                                        " is this input; give --in-place to replace it"};
                return;
            }
            ByteBuffer input = ReadInput(job.input, [&](std::uint64_t size) {
                turn.Take(MemoryFor(size));
                // Too large to share the memory, or large enough to be
                // written while converted: on the main thread, alone.
                if (MemoryFor(size) > MemoryInFlight || size >= StreamedFrom)
                    throw LargeInput {};
            });
            done.bytesRead = input.size();
            FileConversion result;
            if ((done.failure = run_.convert(job, std::move(input), result)))
                return;
            done.size = result.bytes.size();
            done.written = batch_.WriteAside(job.output, result.bytes, lastFolder);
            if (!done.written) {
                done.kind = JobDone::Kind::WriteHere;
                done.share = turn.Keep();
            } else {
                result.bytes = ByteBuffer();
            }
            done.converted = std::move(result);
        } catch (const MemoryTurns::Stopped&) {
            done.kind = JobDone::Kind::RanOut; // dropped: the run stopped
        } catch (const LargeInput&) {
            done.kind = JobDone::Kind::Alone;
            done.share = turn.Keep();
        } catch (const NoDescriptorsLeft&) {
            done.kind = JobDone::Kind::RanOut;
        } catch (const Error& error) {
            done.failure = ErrorLineFor(error, job.input);
        } catch (const std::bad_alloc&) {
            done.failure = ErrorLine{job.input, "not enough memory to convert it"};
        } catch (...) {
            done.thrown = std::current_exception();
        }
    }

    const TogetherRun& run_;
    OutputBatch& batch_;
    std::size_t ahead_;
    std::mutex guard_;
    std::condition_variable wanted_; // a job may be begun, or stop
    std::condition_variable ready_;  // a result was made
    std::vector<std::unique_ptr<JobDone>> results_;
    std::size_t next_ = 0;
    std::size_t allowed_ = 0; // jobs before this may be begun
    static constexpr std::size_t NoOne = std::size_t(-1);
    std::size_t waitingFor_ = NoOne; // the job whose result the caller waits for
    bool stopping_ = false;
    MemoryTurns turns_;
    std::vector<std::thread> threads_;
};

// Takes in what a worker made of job `index`: told, and kept in the batch.
void takeIn(const TogetherRun& run, std::size_t index, JobDone& done, OutputBatch& batch, Report& report,
            std::uint64_t& bytesRead)
{
    const Job& job = run.jobs[index];
    bytesRead += done.bytesRead;
    if (done.converted)
        run.tell(job, *done.converted);
    if (done.failure) {
        report.Failed(*done.failure);
        return;
    }
    if (done.kind == JobDone::Kind::WriteHere) {
        try {
            batch.Add(job.input, job.output, done.converted->bytes, done.converted->outcome);
        } catch (const Error& error) {
            report.Failed(ErrorLineFor(error, job.input));
        } catch (const std::bad_alloc&) {
            report.Failed(ErrorLine{job.input, "not enough memory to convert it"});
        }
        return;
    }
    batch.Add(job.input, std::move(done.written), done.size, done.converted->outcome);
}

} // namespace

std::size_t WorkersFor(std::size_t jobs)
{
    // Half the cores: the other half is for the flushes and for the
    // system's work on each new file, which the workers would otherwise
    // slow down (docs/performance.md).
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::min({std::max<std::size_t>(1, cores / 2), std::size_t{8}, jobs});
}

void ConvertTogether(const TogetherRun& run, std::size_t workers, OutputBatch& batch, Report& report,
                     std::uint64_t& bytesRead)
{
    const std::size_t count = run.jobs.size();
    // The files written ahead (a batch's worth, so that the next batch is
    // made while one is flushed) hold a descriptor each, as the batch's do:
    // together within the batch's bound.
    const std::size_t ahead = std::max<std::size_t>(1, std::min(BatchFiles, OutputBatch::FilesAllowed() / 2));
    batch.HoldRoomFor(ahead);
    Workers pool(run, batch, ahead);
    std::size_t index = 0;
    if (pool.Start(workers) > 0) {
        for (; index < count; ++index) {
            report.Progress(index, count, bytesRead, run.jobs[index].input);
            const std::unique_ptr<JobDone> done = pool.Take(index);
            if (done->thrown) {
                pool.Stop();
                std::rethrow_exception(done->thrown);
            }
            if (done->kind == JobDone::Kind::RanOut) {
                // Files written ahead hold descriptors: dropped, and this one
                // and all after it done one at a time.
                pool.Stop();
                run.alone(index++);
                break;
            }
            if (done->kind == JobDone::Kind::Alone)
                run.alone(index);
            else
                takeIn(run, index, *done, batch, report, bytesRead);
        }
    }
    pool.Stop();
    for (; index < count; ++index) {
        report.Progress(index, count, bytesRead, run.jobs[index].input);
        run.alone(index);
    }
}
