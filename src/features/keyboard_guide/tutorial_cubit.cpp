#include "features/keyboard_guide/tutorial_cubit.h"
