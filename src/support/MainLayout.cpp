#include "support/MainLayout.h"

#include <cmath>

namespace {
constexpr int kMargin = 120;
}

int TwipsToPixels(int twips) {
    return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel));
}

MainLayoutResult ComputeMainLayout(const MainLayoutInput& in) {
    MainLayoutResult out;
    out.tree.left = kMargin;
    out.tree.top = in.treeTop;
    out.tree.width = in.scaleWidth - in.frameWidth - 3 * kMargin;
    out.tree.height = in.scaleHeight - kMargin - in.treeTop;

    out.frame.left = out.tree.left + out.tree.width + kMargin;
    out.frame.top = out.tree.top;
    out.frame.width = in.frameWidth;
    out.frame.height = out.tree.height;

    // The three boxes share what is left below the track list's top; the remainder of the
    // division by three is dropped (the division truncates towards zero).
    const double shared = static_cast<double>(out.frame.height) - in.setListTop - 3 * kMargin -
                          2.0 * in.commentsLabelHeight;
    const int boxHeight = static_cast<int>(std::nearbyint(shared)) / 3;  // halves to even
    out.setListHeight = boxHeight;
    out.setNotesLabelTop = in.setListTop + boxHeight + kMargin;
    out.setNotesLeft = kMargin;
    out.setNotesTop = out.setNotesLabelTop + in.setNotesLabelHeight;
    out.setNotesHeight = boxHeight;
    out.commentsLabelTop = out.setNotesTop + out.setNotesHeight + kMargin;
    out.commentLeft = kMargin;
    out.commentTop = out.commentsLabelTop + in.commentsLabelHeight;
    out.commentHeight = boxHeight;
    return out;
}
