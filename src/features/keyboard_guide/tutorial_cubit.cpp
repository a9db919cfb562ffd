#include "features/keyboard_guide/tutorial_cubit.h"

#include "moc_tutorial_cubit.cpp"
