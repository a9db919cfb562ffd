#include "features/keyboard_guide/shortcut_capture_cubit.h"

#include "moc_shortcut_capture_cubit.cpp"
