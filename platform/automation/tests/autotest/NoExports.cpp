// A module that loads but exports none of the four module functions.
extern "C" __attribute__((visibility("default"))) int autoTestNoExports() { return 1; }
