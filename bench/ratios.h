// The verdict machinery both benchmark programs share. A figure is a ratio
// of two costs measured side by side: in each round the module's work and
// its base run one after the other, in turns first, so that both meet the
// same stretch of a busy machine, and the round gives one ratio. Over the
// rounds, the median is the figure; its verdict comes from the interval in
// which the true median lies with 95% confidence (from the order of the
// rounds' ratios alone, whatever their spread). Only an interval wholly
// within or wholly over the goal gives a verdict: a figure whose interval
// holds the goal is too spread out to judge, and says so. Noise then widens
// the interval instead of flipping the verdict.
#ifndef VARNHOLT_BENCH_RATIOS_H
#define VARNHOLT_BENCH_RATIOS_H

#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <vector>

// Rounds a figure takes: enough that the interval of the median is tight
// (the 10th to the 22nd of 31 ratios).
const int RatioRounds = 31;

struct RatioSummary {
    double Min = 0, Median = 0, Max = 0;
    double Low = 0, High = 0;  // the median lies in here, with 95% confidence
};

enum RatioVerdict { VerdictWithin, VerdictOver, VerdictTooWide };

// The lowest order statistic, counted from 0, that is below the median with
// at least 97.5% probability: the number of rounds under the median is
// binomial(n, 1/2).
inline size_t LowerRank(size_t n)
{
    double below = 0;  // P(fewer than k ratios under the median)
    double term = pow(0.5, static_cast<double>(n));
    size_t k = 0;
    while (k < n / 2 && below + term <= 0.025) {
        below += term;
        term = term * static_cast<double>(n - k) / static_cast<double>(k + 1);
        k++;
    }
    return k == 0 ? 0 : k - 1;
}

inline RatioSummary Summarise(std::vector<double> ratios)
{
    RatioSummary summary;
    if (ratios.empty()) return summary;
    std::sort(ratios.begin(), ratios.end());
    size_t n = ratios.size();
    summary.Min = ratios.front();
    summary.Max = ratios.back();
    summary.Median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
    size_t low = LowerRank(n);
    summary.Low = ratios[low];
    summary.High = ratios[n - 1 - low];
    return summary;
}

inline RatioVerdict Judge(const RatioSummary& summary, double goal)
{
    if (summary.High <= goal) return VerdictWithin;
    if (summary.Low > goal) return VerdictOver;
    return VerdictTooWide;
}

inline const char* VerdictText(RatioVerdict verdict)
{
    switch (verdict) {
    case VerdictWithin:
        return "within the goal";
    case VerdictOver:
        return "OVER THE GOAL";
    default:
        return "too spread out to judge";
    }
}

// The verdicts of one program, for its last line.
struct VerdictCount {
    int Within = 0, Over = 0, TooWide = 0;
};

// Prints the figure's lines and counts its verdict: the ratios' spread, then
// the median with its interval beside the goal.
inline RatioVerdict PrintRatio(const char* figure, const std::vector<double>& ratios, double goal,
                               VerdictCount* count)
{
    RatioSummary s = Summarise(ratios);
    RatioVerdict verdict = Judge(s, goal);
    printf("  %-28s %zu rounds: min %.2f  median %.2f  max %.2f\n", figure, ratios.size(), s.Min,
           s.Median, s.Max);
    printf("  %-28s median in %.2f to %.2f   goal: at most %.2f   %s\n", "", s.Low, s.High, goal,
           VerdictText(verdict));
    if (verdict == VerdictWithin) count->Within++;
    if (verdict == VerdictOver) count->Over++;
    if (verdict == VerdictTooWide) count->TooWide++;
    return verdict;
}

inline void PrintVerdictCount(const char* program, const VerdictCount& count)
{
    printf("%s: %d within the goal, %d over the goal, %d too spread out to judge\n", program,
           count.Within, count.Over, count.TooWide);
    if (count.Over + count.TooWide > 0) {
        printf(
            "  (docs/performance.md says what each goal stands for, where a figure's excess\n"
            "  is known to go, and that a figure too spread out to judge wants a quieter run)\n");
    }
}

#endif
