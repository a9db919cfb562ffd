#include "features/keyboard_guide/shortcut_capture_cubit.h"
