#pragma once
// The parts of the composed picture that an update changed, as a few
// rectangles to send on: the picture is cut into bands of kAreaBandLines
// lines, and in each band every run of groups that changed on any of its
// lines is one area, from the band's first changed line to its last.
#include <vector>

#include "host/display/compose.h"
#include "host/display/screen_fit.h"

constexpr int kAreaBandLines = 8;
// At most: every other group changed on every band.
constexpr int kMostChangedAreas = (kComposeHeight + kAreaBandLines - 1) / kAreaBandLines * ((kComposeGroups + 1) / 2);

// The areas of the groups changed on each of the kComposeHeight lines
// (ScreenComposer::changed_groups()), top down and left to right within a
// band, in dots and lines, into `areas` (emptied first).
void changed_areas(const ComposeGroupMask* lines, std::vector<PictureRect>& areas);
