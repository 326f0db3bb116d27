/*
 * Runs WidenSingleBits over the 2^32 possible singles and compares the results with the compiler's
 * own float to double conversion, or with a bit rule for NaNs. The range is split among threads
 * that share one atomic, the lowest failing pattern. It is read for the verdict after all threads
 * have joined.
 */
#include "SingleToDouble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ios>
#include <thread>
#include <vector>

namespace {

// True when `wide` is the exact double of `single` (NaNs: sign and payload kept).
bool widensCorrectly(std::uint32_t single, std::uint64_t wide)
{
    // Infinity has the same exponent but a zero fraction, so it takes the ordinary path below.
    // NaNs need their own rule because a hardware conversion may set the quiet bit of a signalling
    // one.
    const bool isNaN = (single & 0x7F800000u) == 0x7F800000u && (single & 0x7FFFFFu) != 0;
    if (isNaN) {
        // Same sign, the 23 payload bits on top of the 52 (quiet bit included), rest zero.
        return (wide >> 63) == (single >> 31) && ((wide >> 52) & 0x7FF) == 0x7FF
               && ((wide >> 29) & 0x7FFFFF) == (single & 0x7FFFFF)
               && (wide & ((std::uint64_t{1} << 29) - 1)) == 0;
    }
    const float f = std::bit_cast<float>(single);
    // Comparing bits, not values, also tells -0 from 0.
    const double d = std::bit_cast<double>(wide);
    // Same value as the hardware's exact widening, and back to the same bits.
    return wide == std::bit_cast<std::uint64_t>(static_cast<double>(f))
           && std::bit_cast<std::uint32_t>(static_cast<float>(d)) == single;
}

TEST(ExhaustiveWidening, EverySingleBitPatternRoundTrips)
{
    const auto start = std::chrono::steady_clock::now();
    // hardware_concurrency may return 0 when the count is unknown.
    const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    // UINT64_MAX means no failure, as patterns stay below 2^32.
    std::atomic<std::uint64_t> firstBad{UINT64_MAX};
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            // Multiplying before dividing makes neighbouring ranges meet without gap or overlap,
            // even when the count does not divide 2^32.
            const std::uint64_t begin = (std::uint64_t{1} << 32) * w / workers;
            const std::uint64_t end = (std::uint64_t{1} << 32) * (w + 1) / workers;
            // A 32-bit counter would wrap before reaching an end of 2^32.
            for (std::uint64_t bits = begin; bits < end; ++bits) {
                const auto single = std::uint32_t(bits);
                if (!widensCorrectly(single, WidenSingleBits(single))) {
                    std::uint64_t seen = firstBad.load();
                    // Lowers the shared minimum; a failed exchange reloads `seen`, so the loop
                    // ends once another thread has stored a lower pattern.
                    while (bits < seen && !firstBad.compare_exchange_weak(seen, bits)) {}
                    return;
                }
            }
        });
    }
    for (auto& t : threads)
        t.join();

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("checked 2^32 patterns in %.2f s on %u threads\n", seconds, workers);
    if (firstBad != UINT64_MAX) {
        const auto single = std::uint32_t(firstBad.load());
        FAIL() << std::hex << std::uppercase << "single 0x" << single << " widened to 0x"
               << WidenSingleBits(single);
    }
}

} // namespace
