#pragma once
// The Gaussian blur computed the obvious way, one output byte at a time with every neighbour clamped:
// the reference the tests compare the blur with and the benchmark times it against.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace BlurReference {

// 101 weights, normalised, trimmed at 1/510, normalised again, the centre lifted by 0.000001.
struct TPlainKernel {
    int Size = 0;
    float W[101] = {};
    float& At(int j) { return W[j + 50]; }
    float At(int j) const { return W[j + 50]; }
};

inline TPlainKernel PlainKernel(double radius)
{
    TPlainKernel k;
    for (int j = -50; j <= 50; ++j)
        k.At(j) = static_cast<float>(std::exp(-(j / radius) * (j / radius) / 2));
    double sum = 0;
    for (int j = -50; j <= 50; ++j)
        sum += k.At(j);
    for (int j = -50; j <= 50; ++j)
        k.At(j) = static_cast<float>(k.At(j) / sum);
    int size = 50;
    double t = 0;
    while (t < 1.0 / 510 && size > 1) {
        t = t + 2 * k.At(size);
        size = size - 1;
    }
    k.Size = size;
    sum = 0;
    for (int j = -size; j <= size; ++j)
        sum += k.At(j);
    for (int j = -size; j <= size; ++j)
        k.At(j) = static_cast<float>(k.At(j) / sum);
    k.At(0) = static_cast<float>(k.At(0) + 0.000001);
    return k;
}

// Blurs n pixels of 3 channels at p in place; out is scratch space for the results.
inline void PlainBlurLine(std::uint8_t* p, int n, const TPlainKernel& k, std::vector<std::uint8_t>& out)
{
    out.resize(static_cast<std::size_t>(n) * 3);
    for (int j = 0; j < n; ++j)
        for (int c = 0; c < 3; ++c) {
            double s = 0;
            for (int i = -k.Size; i <= k.Size; ++i)
                s += static_cast<double>(k.At(i)) * p[std::clamp(j - i, 0, n - 1) * 3 + c]; // weight times byte
            out[j * 3 + c] = s < 0 ? 0 : s >= 255 ? 255 : static_cast<std::uint8_t>(std::trunc(s));
        }
    std::copy(out.begin(), out.end(), p);
}

} // namespace BlurReference
