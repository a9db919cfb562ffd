#include "features/keyboard_guide/practice_cubit.h"
