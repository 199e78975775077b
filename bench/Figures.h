#pragma once
// The figures of several rounds: their median and range.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

/// "median [min-max]" of `v`, each with `decimals` decimals.
inline std::string MedianAndRange(const std::vector<double>& v, int decimals = 2)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f [%.*f-%.*f]", decimals, Median(v), decimals, *std::min_element(v.begin(), v.end()),
                  decimals, *std::max_element(v.begin(), v.end()));
    return text;
}
