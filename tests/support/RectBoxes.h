#pragma once
// Rectangles as comparable, printable boxes {left, top, right, bottom}, for placement tests.

#include <gtest/gtest.h>

#include <windows.h>

#include <array>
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
    testing::Message text;
    for (const RECT* r : {&Actual, &Expected})
        text << (r == &Actual ? "(" : " is not (") << r->left << "," << r->top << "," << r->right << "," << r->bottom
             << ")";
    return testing::AssertionFailure() << text;
}

} // namespace RectBoxes
