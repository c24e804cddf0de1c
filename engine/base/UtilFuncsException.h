#pragma once

#include <stdexcept>
#include <string>

namespace UtilFuncs {

// The general failure of the utility functions; what() is the text shown to the user.
class Exception : public std::runtime_error
{
public:
    explicit Exception(const std::string &strMessage)
        : std::runtime_error(strMessage)
    { }
};

} // namespace UtilFuncs
