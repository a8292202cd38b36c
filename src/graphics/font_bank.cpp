/*
 * Defines the shared font bank, zeroed to start without a font.
 */
#include "graphics/font_bank.h"

FontBank font_bank = {};
