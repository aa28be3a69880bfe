#pragma once
// Rectangles as comparable, printable boxes {left, top, right, bottom}, for placement tests.

#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <string>
#include <vector>

namespace RectBoxes {

using TBox = std::array<int, 4>;

inline std::vector<TBox> Boxes(const std::vector<RECT>& rects)
{
    std::vector<TBox> boxes;
    for (const RECT& r : rects)
        boxes.push_back({r.left, r.top, r.right, r.bottom});
    return boxes;
}

// Cells of width x height at every combination of the given left and top edges, row by row.
inline std::vector<TBox> Grid(const std::vector<int>& lefts, const std::vector<int>& tops, int width, int height)
{
    std::vector<TBox> boxes;
    for (int top : tops)
        for (int left : lefts)
            boxes.push_back({left, top, left + width, top + height});
    return boxes;
}

// Equal rectangles, or a failure that prints both as (left,top,right,bottom).
inline testing::AssertionResult SameRect(const RECT& Actual, const RECT& Expected)
{
    if (EqualRect(&Actual, &Expected))
        return testing::AssertionSuccess();
    const auto text = [](const RECT& R) {
        return "(" + std::to_string(R.left) + "," + std::to_string(R.top) + "," + std::to_string(R.right) + "," +
               std::to_string(R.bottom) + ")";
    };
    return testing::AssertionFailure() << text(Actual) << " is not " << text(Expected);
}

} // namespace RectBoxes
