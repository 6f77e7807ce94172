#pragma once
// Numbers read from text without the user's locale: the decimal point is
// always ".", whatever LC_NUMERIC says. Drop-in replacements for atol and strtod.

// As atol: leading blanks, an optional sign, decimal digits up to the first
// other character; 0 without digits; clamped to the range of long.
long TextToLong(const char* text, const char** end = nullptr);
// As strtod in the C locale (decimal forms, inf, nan): leading blanks, an
// optional sign; 0.0 and *end = text without a number.
double TextToDouble(const char* text, const char** end = nullptr);
