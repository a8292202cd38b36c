#pragma once
// The course globals as at program start: no map, no track points, empty
// screen caches.
void course_reset();
