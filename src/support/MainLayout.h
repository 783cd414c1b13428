#pragma once

// The main window's arrangement of the catalog tree and the editor panel, in twips.

// Window lengths are kept in twips: 1/1440 inch, 15 to the pixel at 96 dots per inch.
constexpr int kTwipsPerPixel = 15;

inline int PixelsToTwips(int pixels) {
    return pixels * kTwipsPerPixel;
}
int TwipsToPixels(int twips);

struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// What the layout keeps from the window as it is: the client area, the tree's top, the
// frame's width, and inside the frame the track list's top and the two label heights.
struct MainLayoutInput {
    int scaleWidth = 0;
    int scaleHeight = 0;
    int treeTop = 120;
    int frameWidth = 6255;
    int setListTop = 2640;
    int setNotesLabelHeight = 315;
    int commentsLabelHeight = 315;
};

// Where the tree, the frame and the three multi-line boxes go. The boxes' lefts and
// widths (and the frame's width) do not change; box positions are inside the frame.
struct MainLayoutResult {
    TwipsRect tree;
    TwipsRect frame;
    int setListHeight = 0;
    int setNotesLabelTop = 0;
    int setNotesLeft = 0;
    int setNotesTop = 0;
    int setNotesHeight = 0;
    int commentsLabelTop = 0;
    int commentLeft = 0;
    int commentTop = 0;
    int commentHeight = 0;
};

// The tree fills the left, the frame keeps its width beside it, and the three boxes share
// the frame's height below the track list's top in equal parts.
MainLayoutResult ComputeMainLayout(const MainLayoutInput& input);
