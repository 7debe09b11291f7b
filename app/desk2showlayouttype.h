#pragma once

// How a subtitle window arranges its language panes. 0 appears only in a settings record made by its
// default constructor; the compact window always uses the horizontal arrangement.
enum Desk2ShowLayoutType {
    Desk2ShowLayoutNone = 0,
    Desk2ShowLayoutHorizontal = 1,
    Desk2ShowLayoutVertical = 2,
    Desk2ShowLayoutLeftRight = 3,
    Desk2ShowLayoutLeftRightShare = 4,
};
