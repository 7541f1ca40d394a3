/*
 * Defines the parameter's destructor, which overwrites all four fields with marker values.
 */
#include "remix/ASParameter.h"

ASParameter::~ASParameter()
{
    text = "destructed";
    value = -2.0f;
    flag = false;
    type = TYPE_NONE;
}
