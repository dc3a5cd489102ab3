// The verdict machinery of the benchmarks: the interval of the median and
// the verdict it gives, on ratios made up so that the answer is known.
#include "bench/ratios.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The interval's ranks: the largest j with P(Binomial(n, 1/2) < j) <= 2.5%,
// counted from 0 here; too few rounds give the whole range.
TEST(BenchRatios, LowerRankIsTheBinomialQuantile)
{
    const struct {
        size_t Rounds, Rank;
    } cases[] = {{1, 0}, {5, 0}, {6, 0}, {9, 1}, {11, 1}, {17, 4}, {31, 9}, {100, 39}};
    for (const auto& c : cases) EXPECT_EQ(LowerRank(c.Rounds), c.Rank) << c.Rounds << " rounds";
}

std::vector<double> Ramp(size_t n, double from, double step)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < n; i++) ratios.push_back(from + step * static_cast<double>(i));
    // Unsorted, as rounds come.
    std::reverse(ratios.begin(), ratios.end());
    std::swap(ratios.front(), ratios[n / 2]);
    return ratios;
}

TEST(BenchRatios, SummaryOfTheRounds)
{
    RatioSummary s = Summarise(Ramp(31, 100, 1));
    EXPECT_EQ(s.Min, 100);
    EXPECT_EQ(s.Max, 130);
    EXPECT_EQ(s.Median, 115);
    EXPECT_EQ(s.Low, 109);   // the 10th of 31
    EXPECT_EQ(s.High, 121);  // the 22nd
    EXPECT_DOUBLE_EQ(Summarise({2.0, 1.0, 4.0, 3.0}).Median, 2.5);
}

// A verdict only when the whole interval is on one side of the goal, its
// ends included on the side of "within"; two wild rounds move each end of
// the interval by one place, and no further.
TEST(BenchRatios, VerdictFromTheIntervalAlone)
{
    const struct {
        double Goal;
        RatioVerdict Verdict;
    } cases[] = {
        {125, VerdictWithin},  {121, VerdictWithin},  {120.5, VerdictTooWide},
        {115, VerdictTooWide}, {108, VerdictTooWide}, {107.5, VerdictOver},
    };
    std::vector<double> ratios = Ramp(31, 100, 1);
    ratios[0] = 1;     // in place of 115: a round far too fast
    ratios[1] = 5000;  // in place of 129: one far too slow
    RatioSummary s = Summarise(ratios);
    EXPECT_EQ(s.Low, 108);
    EXPECT_EQ(s.High, 121);
    for (const auto& c : cases) EXPECT_EQ(Judge(s, c.Goal), c.Verdict) << "goal " << c.Goal;
}

}  // namespace
