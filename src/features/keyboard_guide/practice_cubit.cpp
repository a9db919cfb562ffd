#include "features/keyboard_guide/practice_cubit.h"

#include "moc_practice_cubit.cpp"
