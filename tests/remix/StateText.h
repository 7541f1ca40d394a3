#pragma once

#include <sstream>
#include <string>

// The values blank-separated, as a table of cases writes them.
template <class... T>
std::string stateText(const T&... values)
{
    std::ostringstream out;
    const char* gap = "";
    ((out << gap << values, gap = " "), ...);
    return out.str();
}
