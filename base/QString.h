#pragma once
#include <string>

// The base library's string type: UTF-8 text in a std::string.
using CQString = std::string;
