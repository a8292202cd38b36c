#pragma once
// The race's globals as at program start: no race run, an empty ranking
// table.
void race_reset();
