#pragma once
// The text library's globals as at program start: the whole screen as the
// window, nothing saved.
void text_reset();
