#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

// The least, middle and largest of a set of figures.
struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};

[[nodiscard]] inline Spread SpreadOf(std::vector<double> figures)
{
    if (figures.empty())
        return {};
    std::sort(figures.begin(), figures.end());
    const std::size_t n = figures.size();
    const double median = n % 2 == 1 ? figures[n / 2] : (figures[n / 2 - 1] + figures[n / 2]) / 2;
    return {figures.front(), median, figures.back()};
}

// "median 1.23 (1.10 - 1.40)" with `format` for each figure, e.g. "%.2f".
inline void PrintSpread(const char* format, const Spread& spread)
{
    std::printf("median ");
    std::printf(format, spread.median);
    std::printf(" (");
    std::printf(format, spread.min);
    std::printf(" - ");
    std::printf(format, spread.max);
    std::printf(")");
}
