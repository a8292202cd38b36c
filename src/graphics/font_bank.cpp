#include "graphics/font_bank.h"

FontBank font_bank = {0, 0, 0};
