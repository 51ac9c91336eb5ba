/*
 * Sets the default stored width and height: 400 by 300.
 */
#include "recording/ActionClass.h"

ActionClass::ActionClass() {
    value[1] = 400;
    value[2] = 300;
}
