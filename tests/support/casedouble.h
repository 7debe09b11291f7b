#pragma once

// The cloud double of one case, with every service, and the client's messaging pointed at it: each case
// has its own, so that a class one case leaves open is not found by the next.

#include "clouddouble.h"
#include "meetingpage.h"

#include <memory>

// Null when it does not start.
std::unique_ptr<cd::CloudDouble> startCaseDouble();

// Whether a page has announced its script bridge to the double, so that actions posted now reach it.
bool pageBridgeUp(const cd::MeetingPage &page);
