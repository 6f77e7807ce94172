// The one source of the target that holds the precompiled GoogleTest header
// (see mox_gtest_pch_target in MoxHelpers.cmake); it has no tests of its own.
