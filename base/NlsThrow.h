#pragma once
// How the language support throws its exceptions: class, code, English text,
// source file, line and method tag, with ten empty parameters.

#include "base/NlsException.h"

#define NLS_THROW(Class, code, text, tag)                                                                              \
    throw ::Quorin::vCNlsException::Class((code), (text), __FILE__, __LINE__, (tag))
